#include "charset/eight_bit_evidence.h"

namespace {

bool IsAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsAsciiPunctuation(int c) {
  return c == '.' || c == ',' || c == '!' || c == '?' || c == ';' || c == ':';
}

// A letter in Windows-1252: Š Œ Ž š œ ž Ÿ and À to ÿ but × and ÷.
bool IsWindowsLetter(std::uint8_t b) {
  return b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9A || b == 0x9C || b == 0x9E ||
         b == 0x9F || (b >= 0xC0 && b != 0xD7 && b != 0xF7);
}

// A Latin letter in code page 437: Ç to Ü, á to Ñ, and ß.
bool IsDosLetter(std::uint8_t b) { return (b >= 0x80 && b <= 0x9A) || (b >= 0xA0 && b <= 0xA5) || b == 0xE1; }

// Box drawing and blocks in code page 437.
bool IsDosDrawing(int b) { return b >= 0xB0 && b <= 0xDF; }


// Box drawing of code page 437 that code page 850 gave up for letters and
// signs.
bool Is437OnlyDrawing(std::uint8_t b) {
  return (b >= 0xB5 && b <= 0xB8) || b == 0xBD || b == 0xBE || b == 0xC6 || b == 0xC7 ||
         (b >= 0xCF && b <= 0xD8) || b == 0xDD || b == 0xDE;
}

}  // namespace

void EightBitEvidence::StartLine(std::uint64_t line) {
  line_ = line;
  waiting_ = false;
  quote_open_ = false;
}

void EightBitEvidence::Add(const std::uint8_t* from, std::size_t size, std::size_t start,
                           std::uint64_t column, std::uint8_t before) {
  if (start >= size) return;
  int last = start > 0 ? from[start - 1] : column > 1 ? before : -1;
  if (waiting_) {
    waiting_ = false;
    if (!settled()) Weigh(waiting_before_, waiting_byte_, from[start], waiting_column_);
  }
  // Weighing stops at the byte that settles it, wherever the pieces end.
  for (std::size_t i = start; i < size && !settled(); ++i) {
    std::uint8_t byte = from[i];
    if (byte >= 0x80) {
      if (i + 1 == size) {
        waiting_ = true;
        waiting_before_ = last;
        waiting_byte_ = byte;
        waiting_column_ = column + i;
      } else {
        Weigh(last, byte, from[i + 1], column + i);
      }
    }
    last = byte;
  }
}

void EightBitEvidence::EndLine() {
  if (waiting_ && !settled()) Weigh(waiting_before_, waiting_byte_, -1, waiting_column_);
  StartLine(line_ + 1);
}

void EightBitEvidence::ForWindows(int weight, std::uint8_t byte, std::uint64_t column) {
  if (windows_ == 0) {
    first_byte_ = byte;
    first_line_ = line_;
    first_column_ = column;
  }
  windows_ += weight;
}

void EightBitEvidence::Weigh(int before, std::uint8_t byte, int after, std::uint64_t column) {
  if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) {
    not_windows_ = true;
  }
  bool word_before = IsAsciiLetter(before) || IsDigit(before);
  bool word_after = IsAsciiLetter(after) || IsDigit(after);
  // Typographic quotes: an opening one in front of a word, and a closing
  // one behind it, count as a pair.
  if ((byte == 0x93 || byte == 0x91) && !word_before && word_after) {
    quote_open_ = true;
    return;
  }
  if ((byte == 0x94 || byte == 0x92) && quote_open_ && !word_after &&
      (word_before || IsAsciiPunctuation(before))) {
    quote_open_ = false;
    ForWindows(2, byte, column);
    return;
  }
  if (byte == 0x92 && IsAsciiLetter(before) && IsAsciiLetter(after)) {  // an apostrophe
    ForWindows(1, byte, column);
    return;
  }
  // A dash between spaces, or between numbers.
  if ((byte == 0x96 || byte == 0x97) &&
      ((before == ' ' && after == ' ') || (IsDigit(before) && IsDigit(after)))) {
    ForWindows(1, byte, column);
    return;
  }
  if (IsDosDrawing(byte) && (IsDosDrawing(before) || IsDosDrawing(after))) {
    ++dos_;
    if (Is437OnlyDrawing(byte)) ++only437_;
    return;
  }
  if ((IsAsciiLetter(before) || IsAsciiLetter(after)) && Cp850OnlyLetter(byte) != 0) {
    if (only850_++ == 0) {
      first_850_byte_ = byte;
      first_850_line_ = line_;
      first_850_column_ = column;
    }
    return;
  }
  if (IsAsciiLetter(before) || IsAsciiLetter(after)) {
    bool windows = IsWindowsLetter(byte), dos = IsDosLetter(byte);
    if (windows && !dos) ForWindows(1, byte, column);
    if (dos && !windows) ++dos_;
  }
}

EightBitEvidence::Verdict EightBitEvidence::verdict() const {
  if (!not_windows_ && windows_ > dos_ + only850_) return Verdict::kWindows1252;
  if (only850_ > only437_) return Verdict::kCp850;
  if (dos_ > 0 || not_windows_) return Verdict::kCp437;
  return Verdict::kNone;
}

char32_t Cp850OnlyLetter(std::uint8_t byte) {
  switch (byte) {
    case 0x9B: return 0x00F8;  // ø
    case 0x9D: return 0x00D8;  // Ø
    case 0xB5: return 0x00C1;  // Á
    case 0xB6: return 0x00C2;  // Â
    case 0xB7: return 0x00C0;  // À
    case 0xD7: return 0x00CE;  // Î
    default: return 0;
  }
}

EightBitEvidence::Verdict WeighEightBitText(const std::uint8_t* text, std::size_t size) {
  EightBitEvidence evidence;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= size && !evidence.settled(); ++i) {
    if (i == size || text[i] == '\r' || text[i] == '\n') {
      evidence.Add(text + start, i - start, 0, 1, 0);
      evidence.EndLine();
      start = i + 1;
    }
  }
  return evidence.verdict();
}
