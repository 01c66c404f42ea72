// The one gate for a list's bytes on their way to a device that a person
// reads or a printer prints: what the device would act on rather than show
// (clear the screen, move the cursor, retitle a window, reset a printer)
// goes out as '?'. Output to a file or a pipe never passes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/os.h"

// How many bytes from the start of the `size` bytes at `bytes` (at least
// one) `device` would act on as one, a control or a character written in
// UTF-8: 0 when it shows the first byte.
std::size_t ActedOnAt(const std::uint8_t* bytes, std::size_t size, platform::Device device);

// Passes `text` through the gate for `device`: calls `put(c)` with each
// byte to write, in order, each byte or character that `device` acts on
// written as one '?'. Returns whether it wrote such a '?'.
template <class Put>
bool PassGate(std::string_view text, platform::Device device, Put&& put) {
  auto bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  bool masked = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t acted = ActedOnAt(bytes + i, text.size() - i, device);
    masked = masked || acted > 0;
    put(acted > 0 ? '?' : text[i]);
    i += acted > 0 ? acted : 1;
  }
  return masked;
}
