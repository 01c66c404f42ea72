// Which 8-bit character set a text that is not UTF-8 is most likely in:
// code page 437, as MS-DOS wrote lists, code page 850, as MS-DOS wrote
// them in western Europe, or Windows-1252 (and Latin-1 with it), as Windows
// saves "ANSI" text. Each byte beyond ASCII is weighed by what stands
// beside it: a letter inside a word in one set and no letter in the other,
// typographic quotes around a word, a dash between spaces, box drawing
// beside box drawing. Code page 850 is code page 437 with most of its box
// drawing given up for letters, so only the bytes where the two differ
// tell them apart: a letter of 850's there inside a word (KØBENHAVN,
// Tromsø), or 437's box drawing beside box drawing. The check and the
// import share this one rule.
#pragma once

#include <cstddef>
#include <cstdint>

class EightBitEvidence {
 public:
  enum class Verdict : std::uint8_t { kNone, kCp437, kWindows1252, kCp850 };

  // Starts line `line` (from 1): nothing beside its first byte.
  void StartLine(std::uint64_t line);
  // Weighs the bytes of the line from `from[start]` on, a piece of it in
  // order; `column` is the column of `from[0]` in the line, and `before`
  // the byte in front of `from[start]` (ignored for a piece that starts
  // the line).
  void Add(const std::uint8_t* from, std::size_t size, std::size_t start,
           std::uint64_t column, std::uint8_t before);
  // Ends the line: what its last byte has beside it is known now.
  void EndLine();

  // Whether enough is weighed that more would change nothing.
  bool settled() const { return windows_ + dos_ + only850_ >= kEnough; }
  Verdict verdict() const;

  // The first byte that speaks for Windows-1252, and where it stands.
  std::uint8_t first_windows_byte() const { return first_byte_; }
  std::uint64_t first_windows_line() const { return first_line_; }
  std::uint64_t first_windows_column() const { return first_column_; }
  // The first byte that speaks for code page 850, and where it stands.
  std::uint8_t first_850_byte() const { return first_850_byte_; }
  std::uint64_t first_850_line() const { return first_850_line_; }
  std::uint64_t first_850_column() const { return first_850_column_; }

 private:
  static constexpr int kEnough = 64;
  void Weigh(int before, std::uint8_t byte, int after, std::uint64_t column);
  void ForWindows(int weight, std::uint8_t byte, std::uint64_t column);

  int windows_ = 0;
  int dos_ = 0;      // for MS-DOS, code page 437 or 850
  int only850_ = 0;  // for code page 850, not 437
  int only437_ = 0;  // for code page 437, not 850
  bool not_windows_ = false;  // a byte that Windows-1252 has no character for
  std::uint64_t line_ = 1;
  // A byte beyond ASCII that waits for the byte behind it.
  bool waiting_ = false;
  int waiting_before_ = -1;
  std::uint8_t waiting_byte_ = 0;
  std::uint64_t waiting_column_ = 0;
  bool quote_open_ = false;  // an opening Windows quote in front of a word
  std::uint8_t first_byte_ = 0;
  std::uint64_t first_line_ = 0;
  std::uint64_t first_column_ = 0;
  std::uint8_t first_850_byte_ = 0;
  std::uint64_t first_850_line_ = 0;
  std::uint64_t first_850_column_ = 0;
};

// The letter that code page 850 has at `byte` where code page 437 and
// Windows-1252 have none (such a byte speaks for code page 850), or 0.
char32_t Cp850OnlyLetter(std::uint8_t byte);

// The verdict on a whole text, its lines ended by CR or LF.
EightBitEvidence::Verdict WeighEightBitText(const std::uint8_t* text, std::size_t size);
