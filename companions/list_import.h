// Lists made from what people and programs have today: text with any line
// ends in UTF-8, UTF-16, code page 437 or Windows-1252, one line per field
// or a paragraph per entry, or the JSON that bbslist-dump writes. The list
// made is in code page 437 with CR LF line ends, so that the converter
// reads it as meant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charset/nfc.h"
#include "charset/utf8.h"
#include "companions/import_message.h"

struct ImportResult {
  std::string list;  // empty when there are errors
  std::vector<ImportMessage> messages;
  bool failed = false;
  // The input held no text at all: nothing but line ends, spaces, tabs, a
  // byte order mark and end marks.
  bool no_text = false;
  // The entries of the list made, as the converter reads them; 0 for a
  // list of nothing.
  std::size_t entries = 0;
};

// At most this many bytes of input are taken: more than any list that
// converts could need, and a bound on the memory an import takes.
inline constexpr std::size_t kImportInputLimit = 16 << 20;

// How the bytes of a text input are read. A UTF-16 text with a byte order
// mark is read as UTF-16 whatever is asked; one without is read as UTF-16
// when asked, in the byte order asked. Text named Latin-1 is read as
// Windows-1252, which differs from it only where Latin-1 has control
// characters that no text holds, with a warning where it has such a byte.
enum class TextEncoding { kUtf8, kCp437, kWindows1252, kCp850, kLatin1, kUtf16Le, kUtf16Be };

// Substitutes of the user's own, for characters that code page 437 lacks:
// the text each becomes, in UTF-8, its characters ones that code page 437
// has. They come before the build's own.
struct OwnSubstitutes {
  std::string source;  // where they come from, as messages name it
  std::map<char32_t, std::string> table;
};

// Whether the first row of a CSV table names its columns: as the import
// finds it, or as given (--header, --no-header).
enum class CsvHeader { kFind, kNames, kNone };

struct TextImport {
  TextEncoding encoding = TextEncoding::kUtf8;
  // A blank line (empty, or spaces and tabs alone) ends an entry, in place
  // of eight lines making one.
  bool paragraphs = false;
  // Eight lines make an entry, blank ones too, and blank lines stand
  // between the entries.
  bool blank_between = false;
  // A character without a code page 437 form becomes its substitute.
  bool substitute = false;
  // With `substitute`, the user's own substitutes, if any.
  const OwnSubstitutes* own = nullptr;
  // More entries are taken than the converter reads, 512, for a list that
  // is to be written in parts.
  bool any_count = false;
  // CSV: the separator of the cells, 0 to find it; the first row.
  char separator = 0;
  CsvHeader header = CsvHeader::kFind;
};

// Imports text, one line of input per list line, with LF, CR LF or CR line
// ends (CRs doubled in front of an LF count as one), an optional byte order
// mark, and Ctrl-Z from the first one on, with nothing behind, as the end
// mark and its padding. Text is brought to Unicode's composed form first.
ImportResult ImportText(std::string_view input, const TextImport& how = {});

class ListBuilder;

// The text of an input in the encoding it is read in: UTF-8, or code page
// 437 taken as it is.
struct DecodedText {
  std::string storage;      // the text, when it had to be decoded
  std::string_view text;
  bool cp437 = false;       // bytes of code page 437, taken as they are
  bool characters = false;  // columns count characters, not bytes
};

// Reads `input` into `decoded` in `encoding`, or as UTF-16 when it begins
// with that byte order mark, a UTF-8 byte order mark left out, and so is
// everything from the first Ctrl-Z on, which the converter never reads
// (with a warning when it is more than Ctrl-Zs and NULs, the padding of a
// block); reports what cannot be read to `builder`, and then returns false. `decoded.text` may
// point into `decoded.storage`, which is why the caller keeps the one object.
bool DecodeText(std::string_view input, TextEncoding encoding, ListBuilder& builder,
                DecodedText& decoded);

// Imports the JSON array of bbslist-dump --format json, in UTF-8 or in
// UTF-16 with a byte order mark; substitutes and the count of entries as
// `how` says (its encoding and paragraphs are for text).
ImportResult ImportJson(std::string_view input, const TextImport& how = {});

// Imports CSV as spreadsheets save it (RFC 4180, commas, semicolons or
// tabs, Excel's "sep=" line, CR LF, LF or CR, quotes doubled in quoted
// cells), in the encoding asked for, one row an entry; rows with no text
// are skipped. A first row that names the fields ("name", "line2" ...
// "line8") names the columns' fields; otherwise the columns are the fields
// in order. A row of fewer cells leaves the rest of its fields empty; a
// cell beyond them, a column that names no field and a line break in a
// cell are errors; the texts are encoded as text is, substitutes and all.
// How the table was read, where the input or `how` did not say, is said.
ImportResult ImportCsv(std::string_view input, const TextImport& how = {});

// Whether `input` is CSV by its first line: Excel's "sep=" line, or a row
// of two or more cells, each of them naming a field.
bool LooksLikeCsvWithHeader(std::string_view input);

// Whether `input` is JSON in the form bbslist-dump writes it: an array of
// objects, or an empty one, in UTF-8 or in UTF-16 with a byte order mark.
bool LooksLikeDumpJson(std::string_view input);

// JSON input as UTF-8: UTF-16 with a byte order mark decoded, a UTF-8 byte
// order mark left out. Positions in decoded UTF-16 count characters.
struct JsonText {
  std::string storage;  // the decoded text, when it had to be decoded
  std::string_view text;
  bool characters = false;  // columns count characters, not bytes
  // Where UTF-16 could not be decoded: its place, and why.
  std::optional<ImportMessage> fault;
};
JsonText DecodeJsonText(std::string_view input);

// The line and column of any byte of a text, its lines ended by LF, CR LF
// or CR, and CRs doubled in front of an LF ending one line, as the text
// import reads them; the column counts bytes, or with `characters` the
// characters of its UTF-8. Nothing is worked out before a place is asked
// for: a place costs a search from the nearest line start found before
// (one is kept every 64 KiB of the text passed), so that places asked for
// in order cost one pass over the text, and memory stays small whatever
// the text holds.
class TextPlaces {
 public:
  TextPlaces(std::string_view text, bool characters);
  InputPosition At(std::size_t offset);

 private:
  struct LineStart {
    std::size_t offset;
    std::uint64_t line;
  };
  // The start of the line that holds byte `offset`; `column_one` is set
  // when the byte is a lone CR that ends an empty line of its own.
  LineStart LineOf(std::size_t offset, bool& column_one);

  std::string_view text_;
  bool characters_;
  std::vector<LineStart> marks_;  // in order, at least 64 KiB apart
  LineStart last_{0, 1};          // of the place asked for last
  std::size_t last_end_ = 0;      // where the text of that line ends
  std::size_t line_end_ = 0;      // of the line LineOf found
  std::optional<Utf8Columns> columns_;
};

// What every import shares: encoding each text into code page 437 and
// collecting the messages about it.
class ListBuilder {
 public:
  // The position in the input of byte `offset` of the text being added.
  using Locator = std::function<InputPosition(std::size_t offset)>;

  explicit ListBuilder(bool substitute = false, const OwnSubstitutes* own = nullptr)
      : substitute_(substitute), own_(own) {}

  // Adds `text`, in UTF-8, as field `field` (0 to 7) of entry `entry` (from
  // 1), followed by CR LF. The text is brought to its composed form first.
  // A character without a code page 437 form (and without a fit substitute,
  // or not asked to take one), invalid UTF-8, a CR or a Ctrl-Z is an error;
  // a substitute and more characters than the field holds are warnings.
  void AddText(std::string_view text, std::size_t entry, std::size_t field,
               const Locator& locate);
  // The same for `text` in code page 437 already, taken as it is.
  void AddCp437Text(std::string_view text, std::size_t entry, std::size_t field,
                    const Locator& locate);
  // A byte that is not UTF-8 gets an error that says what encoding `text`,
  // the whole input, looks like; the text is looked at only then.
  void HintAtEncodingOf(std::string_view text) { hinted_text_ = text; }

  // Counts a message; when it is among those shown, `make()` makes it, and
  // it is kept with its severity. An error fails the import.
  template <class Make>
  void Report(bool error, Make&& make) {
    if (error) result_.failed = true;
    std::size_t& said = error ? errors_ : warnings_;
    if (++said > kShownMessages) return;
    ImportMessage message = make();
    message.error = error;
    result_.messages.push_back(std::move(message));
  }
  void Say(ImportMessage message) {
    bool error = message.error;
    Report(error, [&] { return std::move(message); });
  }
  void Warn(ImportKind kind, InputPosition at, std::string text) {
    Tell(false, kind, at, std::move(text));
  }
  void Fail(ImportKind kind, InputPosition at, std::string text) {
    Tell(true, kind, at, std::move(text));
  }

  bool failed() const { return result_.failed; }
  ImportResult Finish();

  // Messages beyond this many of each severity are counted, not shown: a
  // file that is not a list at all should not bury the first ones.
  static constexpr std::size_t kShownMessages = 100;

 private:
  struct Text;
  // A message of `kind` at `at` with the words `text`: an error or a warning.
  void Tell(bool error, ImportKind kind, InputPosition at, std::string text);
  // Adds one character of the text; false when it cannot be.
  bool Put(char32_t code, std::size_t offset, Text& text);
  // Ends a text: CR LF, and the warning for a text longer than its field.
  void EndText(const Text& text);
  // The hint at the encoding, worked out the first time it is needed.
  const std::string& Hint();
  // Keeps a glyph written as the control byte it stands for, for one
  // warning per character when the list is made.
  void NoteControlGlyph(char32_t code, std::uint8_t byte, std::size_t offset, const Text& text);
  void WarnOfControlGlyphs();

  ImportResult result_;
  std::size_t errors_ = 0;
  std::size_t warnings_ = 0;
  bool substitute_;
  const OwnSubstitutes* own_;
  std::optional<std::string_view> hinted_text_;  // not yet looked at
  std::string hint_;
  std::vector<std::string> hint_options_;  // the encodings it names, likelier first
  // The characters of a text not yet added, from the last one that
  // composing cannot join to what is before it.
  std::vector<PlacedCharacter> segment_;
  // Each glyph written as its control byte: where it was first, the
  // entries that hold it and how often.
  struct ControlGlyph {
    char32_t code;
    std::uint8_t byte;
    InputPosition at;
    std::size_t entry, field;
    std::vector<std::size_t> entries;
    std::size_t count;
  };
  std::vector<ControlGlyph> control_glyphs_;
};

// A message about field `field` of entry `entry`: its words follow the
// entry and the field's name, as "entry 2, line3: ".
ImportMessage MessageAbout(ImportKind kind, InputPosition at, std::size_t entry,
                           std::size_t field, std::string words);
