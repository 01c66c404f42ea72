/*
 * Gathers output in a fixed buffer and hands it on when the next text does not fit, when flushed,
 * or after each line shown on a device. The unchecked writers ignore a failed write, while a
 * checked line makes it a fatal stop.
 */
#include "common/console.h"

#include <cstring>

#include "common/device_gate.h"
#include "common/fatal_stop.h"

platform::WriteOutcome Console::WriteHeld() {
  platform::WriteOutcome outcome = platform::WriteAllToStdout(os_, buffer_, held_);
  // Emptied after a failure too, so that later text has room and no byte is written twice.
  held_ = 0;
  return outcome;
}

int Console::Flush() {
  platform::WriteOutcome outcome = WriteHeld();
  return outcome.ok() ? 0 : platform::ExitCodeFor(outcome);
}

void Console::Write(std::string_view text) {
  // `held_` never exceeds kBufferSize, so the subtraction cannot wrap.
  if (text.size() > kBufferSize - held_) {
    Flush();
    // Larger than the whole buffer: it goes straight out, after the flush has kept the order.
    if (text.size() > kBufferSize) {
      platform::WriteAllToStdout(os_, text.data(), text.size());
      return;
    }
  }
  std::memcpy(buffer_ + held_, text.data(), text.size());
  held_ += text.size();
}

void Console::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void Console::WriteShownLine(std::string_view text, platform::Device device) {
  if (device == platform::Device::kNone) return WriteLine(text);
  bool shown_masked = PassGate(text, device, [this](char c) {
    if (held_ == kBufferSize) Flush();
    buffer_[held_++] = c;
  });
  masked_ = masked_ || shown_masked;
  Write("\r\n");
  Flush();
}

void Console::SayMasked() {
  if (!masked_) return;
  masked_ = false;
  constexpr std::string_view kNote =
      "Bytes of names that this device would act on are shown as ?; "
      "BBSLIST.INF holds them as they are.\r\n";
  // Unchecked, as the lines it is about: a terminal takes it in one write.
  os_.WriteStderr(kNote.data(), kNote.size());
}

void Console::WriteCheckedLine(std::string_view text, CheckSite site) {
  WriteLine(text);
  if (int code = Flush(); code != 0) FatalStop(*this, code, site);
}
