// Lists made from what people and programs have today: text with any line
// ends in UTF-8, UTF-16, code page 437 or Windows-1252, one line per field
// or a paragraph per entry, or the JSON that bbslist-dump writes. The list
// made is in code page 437 with CR LF line ends, so that the converter
// reads it as meant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A place in the input: a 1-based line and column. The column counts bytes
// of UTF-8 and code page 437 text, and characters of the others.
struct InputPosition {
  std::uint64_t line;
  std::uint64_t column;
};

struct ImportMessage {
  bool error;  // an error, or a warning
  InputPosition at;
  std::string text;
};

struct ImportResult {
  std::string list;  // empty when there are errors
  std::vector<ImportMessage> messages;
  bool failed = false;
};

// At most this many bytes of input are taken: more than any list that
// converts could need, and a bound on the memory an import takes.
inline constexpr std::size_t kImportInputLimit = 16 << 20;

// How the bytes of a text input are read. A UTF-16 text with a byte order
// mark is read as UTF-16 whatever is asked.
enum class TextEncoding { kUtf8, kCp437, kWindows1252 };

struct TextImport {
  TextEncoding encoding = TextEncoding::kUtf8;
  // A blank line (empty, or spaces and tabs alone) ends an entry, in place
  // of eight lines making one.
  bool paragraphs = false;
  // A character without a code page 437 form becomes its substitute.
  bool substitute = false;
};

// Imports text, one line of input per list line, with LF, CR LF or CR
// line ends and an optional byte order mark. One Ctrl-Z at the very end,
// as MS-DOS editors write it, ends the text.
ImportResult ImportText(std::string_view input, const TextImport& how = {});

// Imports the JSON array of bbslist-dump --format json; with `substitute`,
// characters without a code page 437 form become their substitutes.
ImportResult ImportJson(std::string_view input, bool substitute = false);

// Whether `input` is JSON in the form bbslist-dump writes it: an array of
// objects, or an empty one.
bool LooksLikeDumpJson(std::string_view input);

// What both imports share: encoding each text into code page 437 and
// collecting the messages about it.
class ListBuilder {
 public:
  // The position in the input of byte `offset` of the text being added.
  using Locator = std::function<InputPosition(std::size_t offset)>;

  explicit ListBuilder(bool substitute = false) : substitute_(substitute) {}

  // Adds `text`, in UTF-8, as field `field` (0 to 7) of entry `entry` (from
  // 1), followed by CR LF. A character without a code page 437 form (and
  // without a substitute, or not asked to take one), invalid UTF-8, a CR or
  // a Ctrl-Z is an error; a substitute and more characters than the field
  // holds are warnings.
  void AddText(std::string_view text, std::size_t entry, std::size_t field,
               const Locator& locate);
  // The same for `text` in code page 437 already, taken as it is.
  void AddCp437Text(std::string_view text, std::size_t entry, std::size_t field,
                    const Locator& locate);
  // A byte that is not UTF-8 gets an error that says what encoding `text`,
  // the whole input, looks like; the text is looked at only then.
  void HintAtEncodingOf(std::string_view text) { hinted_text_ = text; }
  void Warn(InputPosition at, std::string text) { Say(false, at, std::move(text)); }
  void Fail(InputPosition at, std::string text) { Say(true, at, std::move(text)); }
  bool failed() const { return result_.failed; }
  ImportResult Finish();

 private:
  void Say(bool error, InputPosition at, std::string text);
  // The hint at the encoding, worked out the first time it is needed.
  const std::string& Hint();
  // Ends a text: CR LF, and the warning for a text longer than its field.
  void EndText(std::size_t characters, std::size_t cut_at, std::size_t field,
               const std::string& where, const Locator& locate);

  ImportResult result_;
  std::size_t errors_ = 0;
  std::size_t warnings_ = 0;
  bool substitute_;
  std::optional<std::string_view> hinted_text_;  // not yet looked at
  std::string hint_;
};

// The label ("name", "line2" ...) and capacity of field `field`, 0 to 7.
const char* FieldLabel(std::size_t field);
std::size_t FieldCapacity(std::size_t field);
