#include "common/device_gate.h"

#include "common/terminal_controls.h"

namespace {

bool Continues(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the character of two or three bytes that starts `bytes`,
// and its code in `code`; 0 for anything else. The characters that a
// terminal reading UTF-8 acts on beyond ASCII all have two or three.
std::size_t TwoOrThreeBytes(const std::uint8_t* bytes, std::size_t size, char32_t& code) {
  if (bytes[0] >= 0xC2 && bytes[0] <= 0xDF && size >= 2 && Continues(bytes[1])) {
    code = static_cast<char32_t>((bytes[0] & 0x1F) << 6 | (bytes[1] & 0x3F));
    return 2;
  }
  if ((bytes[0] & 0xF0) == 0xE0 && size >= 3 && Continues(bytes[1]) && Continues(bytes[2])) {
    code = static_cast<char32_t>((bytes[0] & 0x0F) << 12 | (bytes[1] & 0x3F) << 6 |
                                 (bytes[2] & 0x3F));
    return code >= 0x800 ? 3 : 0;
  }
  return 0;
}

}  // namespace

std::size_t ActedOnAt(const std::uint8_t* bytes, std::size_t size, platform::Device device) {
  if (device == platform::Device::kNone) return 0;
  std::uint8_t first = bytes[0];
  if (first < 0x20 || first == 0x7F) return 1;
  if (first < 0x80 || !platform::kDevicesBeyondControls) return 0;
  switch (device) {
    case platform::Device::kEightBit:
      return first <= 0x9F ? 1 : 0;
    case platform::Device::kUtf8: {
      char32_t code = 0;
      std::size_t length = TwoOrThreeBytes(bytes, size, code);
      return length > 0 && TerminalActsOn(code) ? length : 0;
    }
    default:
      return 0;
  }
}
