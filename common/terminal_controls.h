// The characters a terminal may act on rather than show, whatever writes
// them: the one rule behind the gate of every program's output to a
// device and behind the escapes of the companions' messages.
#pragma once

// Whether a terminal may act on `code` rather than show it: the controls
// C0, DEL and C1; the controls of text's direction (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069), which turn what follows
// around; and the line and paragraph separators U+2028 and U+2029, which
// some terminals take as line ends.
constexpr bool TerminalActsOn(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || code == 0x200E ||
         code == 0x200F || (code >= 0x2028 && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}
