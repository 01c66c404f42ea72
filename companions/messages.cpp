/*
 * Builds the English wording of messages about a list: where a message belongs, which entries it
 * concerns, and what a blank line or a control byte does there. The functions keep no state and
 * print nothing; they hand back text, so they can be called in any order. The smaller ones feed
 * the larger: EntryPlace supplies the entry's name to EntriesNamed and DescribeBlankName, and
 * BlankLineOption supplies the option that DescribeBlankName recommends. Only PlacedLine ends its
 * text with a line feed; the others return fragments to be set into a sentence.
 */
#include "companions/messages.h"

#include "common/hex.h"
#include "list/list_entry.h"

std::string PlacedLine(std::string_view shown_name, std::uint64_t line, std::uint64_t column,
                       std::string_view severity, std::string_view text) {
  std::string out(shown_name);
  out += ':' + std::to_string(line) + ':' + std::to_string(column) + ": ";
  out += severity;
  out += ": ";
  out += text;
  out += '\n';
  return out;
}

std::string EntryPlace(std::size_t entry) { return "entry " + std::to_string(entry); }

std::string EntryPlace(std::size_t entry, const char* field) {
  return EntryPlace(entry) + ", " + field;
}

// Expects at least one entry, since an empty vector would leave the bare word "entries ". The
// numbers appear in the order given, neither sorted nor stripped of duplicates.
std::string EntriesNamed(const std::vector<std::size_t>& entries) {
  constexpr std::size_t kNamed = 10;
  if (entries.size() == 1) return EntryPlace(entries[0]);
  std::string words = "entries ";
  std::size_t named = entries.size() <= kNamed ? entries.size() : kNamed;
  for (std::size_t i = 0; i < named; ++i) {
    // " and " goes before the last number only when every entry is named: 1, 2, 3 gives "entries
    // 1, 2 and 3". With twelve entries the tenth still gets a comma, because "and 2 more" follows
    // it.
    words += i == 0 ? "" : i + 1 == named && named == entries.size() ? " and " : ", ";
    words += std::to_string(entries[i]);
  }
  if (named < entries.size()) words += " and " + std::to_string(entries.size() - named) + " more";
  return words;
}

std::string ListLimit() { return "a list holds at most " + std::to_string(kTableSlots); }

std::string EmptyListWords() {
  return "the converter still makes one entry, with every field empty";
}

// Returns null for kNeither, as no option suits such a list; callers must test for that before
// using the result as text.
const char* BlankLineOption(BlankLineShape shape) {
  switch (shape) {
    case BlankLineShape::kBetweenEntries: return "--blank-between";
    case BlankLineShape::kParagraphs: return "--paragraphs";
    case BlankLineShape::kNeither: break;
  }
  return nullptr;
}

// `remedy` is joined directly to the option, so it must bring its own trailing space. For kNeither
// it is left out, and the advice is to mend the list by hand.
std::string DescribeBlankName(std::uint64_t line, std::size_t entry, const BlankLines& lines,
                              std::string_view remedy) {
  std::string words = "line " + std::to_string(line) +
                      " is blank, and the converter takes it as the name of " +
                      EntryPlace(entry) +
                      ", so that every line after it fills the field after the one it was "
                      "meant for; if blank lines stand between the entries, ";
  const char* named = BlankLineOption(lines.shape());
  // Appending a null pointer to a std::string is undefined, hence the empty string in its place.
  std::string option = std::string(remedy) + (named != nullptr ? named : "");
  switch (lines.shape()) {
    case BlankLineShape::kBetweenEntries:
      return words + "the list reads as entries of eight lines with blank lines between them: " +
                     option + ", which keeps a blank line inside an entry "
                     "as its empty field";
    case BlankLineShape::kParagraphs:
      return words + "the list reads as paragraphs of at most eight lines, a blank line "
                     "ending each: " + option;
    // Leaves the switch for the words below, which explain why neither shape fits.
    case BlankLineShape::kNeither: break;
  }
  words += "they fit neither entries of eight lines with blank lines between them";
  // 0 means that no such line was recorded, so the parenthesis is dropped.
  if (lines.not_between_line() != 0) {
    words += " (line " + std::to_string(lines.not_between_line()) +
             " follows an entry's eighth line and is not blank)";
  }
  return words + " nor paragraphs of at most eight lines (line " +
         std::to_string(lines.ninth_line()) + " is the ninth of one): mend the list by hand";
}

// `count` is the number left out, not the total.
std::string MoreNotShown(std::uint64_t count, const char* what) {
  return std::to_string(count) + " more " + what + " not shown";
}

// Looks the byte up in a short table and falls back to general words, so 07h is named as BEL while
// 01h is just "a control byte". The byte isn't checked to be a control byte; a letter would be
// described as one too.
std::string DescribeControlByte(std::uint8_t byte) {
  struct Words {
    std::uint8_t byte;
    const char* name;
    const char* does;
  };
  // Each `does` begins with "which" because it is joined to the name after a comma; a new row must
  // read on the same way.
  static constexpr Words kKnown[] = {
      {0x00, "NUL", "which a terminal shows as nothing"},
      {0x07, "BEL", "which rings the bell, on an MS-DOS screen and on a terminal"},
      {0x08, "backspace",
       "which moves the cursor back over the letter before it, on an MS-DOS screen and on a "
       "terminal"},
      {0x09, "a tab",
       "which moves the cursor on to the next tab stop, on an MS-DOS screen and on a terminal"},
      {0x0A, "LF", "which moves the cursor down a line, and which editors take as a line end"},
      {0x0B, "a vertical tab", "which moves a terminal's cursor down a line"},
      {0x0C, "a form feed",
       "which makes a printer start a new page, and moves a terminal's cursor down a line"},
      {0x0D, "CR", "which ends a line of a list, and moves the cursor back to the line's start"},
      {0x0E, "shift out",
       "which switches a terminal to its other character set, and a printer to wide print"},
      {0x0F, "shift in", "which switches a terminal back to its first character set"},
      {0x18, "CAN", "which cuts short a command that a terminal is reading"},
      {0x1A, "Ctrl-Z", "which ends a list, and a text on MS-DOS"},
      {0x1B, "ESC",
       "which starts a command of the bytes behind it, on a terminal, on an MS-DOS screen with "
       "ANSI.SYS and on a printer: to clear the screen, move the cursor, set colours or reset "
       "the printer"},
      {0x7F, "DEL", "which a terminal shows as nothing"},
  };
  std::string words = "byte ";
  AppendHex(words, byte, 2);
  words += "h, ";
  for (const Words& known : kKnown) {
    if (known.byte == byte) return words + known.name + ", " + known.does;
  }
  return words + "a control byte, which an MS-DOS screen shows as its glyph, and which a "
                 "terminal shows as nothing or acts on";
}
