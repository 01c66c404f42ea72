// The gate in front of every device: what each kind of device acts on
// goes out as one '?', and everything else as it is.
#include "common/device_gate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Device;

struct Case {
  const char* what;
  std::string text;
  // The same bytes differ by device. For "\xc2\x9b", a C1 control in UTF-8, kControls passes both
  // bytes, kUtf8 gets one '?' for the whole character, and kEightBit keeps \xc2 and gets '?' for
  // \x9b.
  std::string controls, utf8, eight_bit;  // as each kind of device gets it
};

TEST(DeviceGate, MasksWhatEachDeviceActsOn) {
  // A text with a NUL in it needs its length given, or the string would end there. Malformed UTF-8
  // is not decoded: the overlong "\xe0\x82\x9b" passes kUtf8 unchanged, while kEightBit masks its
  // last two bytes one by one.
  const Case cases[] = {
      {"plain text", "Caf\xc3\xa9 BBS", "Caf\xc3\xa9 BBS", "Caf\xc3\xa9 BBS", "Caf\xc3\xa9 BBS"},
      {"CSI and erase", "\x1b[2J", "?[2J", "?[2J", "?[2J"},
      {"OSC with BEL", "\x1b]0;x\x07", "?]0;x?", "?]0;x?", "?]0;x?"},
      {"NUL, tab, backspace, DEL", std::string("\0\t\b\x7f", 4), "????", "????", "????"},
      {"C1 as a byte", "a\x9b" "5m", "a\x9b" "5m", "a\x9b" "5m", "a?5m"},
      {"C1 in UTF-8", "a\xc2\x9b" "5m\xc2\x9d", "a\xc2\x9b" "5m\xc2\x9d", "a?5m?",
       "a\xc2?5m\xc2?"},
      {"a letter in UTF-8 beside it", "\xc2\xa0\xc3\xbc", "\xc2\xa0\xc3\xbc", "\xc2\xa0\xc3\xbc",
       "\xc2\xa0\xc3\xbc"},
      {"code page 437 letters", "Z\x81rich \x99l Caf\x82", "Z\x81rich \x99l Caf\x82",
       "Z\x81rich \x99l Caf\x82", "Z?rich ?l Caf?"},
      {"text turned around", "a\xe2\x80\xae" "b\xe2\x81\xa6" "c\xd8\x9c",
       "a\xe2\x80\xae" "b\xe2\x81\xa6" "c\xd8\x9c", "a?b?c?", "a\xe2?\xae" "b\xe2?\xa6" "c\xd8?"},
      {"line and paragraph separators", "\xe2\x80\xa8\xe2\x80\xa9", "\xe2\x80\xa8\xe2\x80\xa9",
       "??", "\xe2?\xa8\xe2?\xa9"},
      {"a character cut at the end", "a\xc2", "a\xc2", "a\xc2", "a\xc2"},
      {"an overlong form", "\xe0\x82\x9b", "\xe0\x82\x9b", "\xe0\x82\x9b", "\xe0??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto [device, wanted] : {std::pair{Device::kControls, c.controls},
                                  std::pair{Device::kUtf8, c.utf8},
                                  std::pair{Device::kEightBit, c.eight_bit}}) {
      // The gate hands its output over byte by byte, so the string collects exactly what the
      // device would get.
      std::string out;
      bool masked = PassGate(c.text, device, [&](char b) { out += b; });
      EXPECT_EQ(out, wanted) << static_cast<int>(device);
      // The return value tells whether something was masked, which the output shows only if the
      // text had no '?' to begin with. A case whose text has its own '?' is expected to report
      // false, so it must be one that no device masks.
      bool its_own = c.text.find('?') != std::string::npos;
      EXPECT_EQ(masked, !its_own && out.find('?') != std::string::npos);
    }
    std::string out;
    // kNone lets even ESC and NUL through, and reports nothing masked.
    EXPECT_FALSE(PassGate(c.text, Device::kNone, [&](char b) { out += b; }));
    EXPECT_EQ(out, c.text) << "no device: as it is";
  }
}

}  // namespace
