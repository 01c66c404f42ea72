// Lists made from what people and programs have today: UTF-8 text with any
// line ends, or the JSON that bbslist-dump writes. The list made is in code
// page 437 with CR LF line ends, so that the converter reads it as meant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A place in the input: a 1-based line and byte column.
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

// Imports UTF-8 text, one line of input per list line, with LF, CR LF or CR
// line ends and an optional byte order mark.
ImportResult ImportText(std::string_view input);

// Imports the JSON array of bbslist-dump --format json.
ImportResult ImportJson(std::string_view input);

// What both imports share: encoding each text into code page 437 and
// collecting the messages about it.
class ListBuilder {
 public:
  // The position in the input of byte `offset` of the text being added.
  using Locator = std::function<InputPosition(std::size_t offset)>;

  // Adds `text`, in UTF-8, as field `field` (0 to 7) of entry `entry` (from
  // 1), followed by CR LF. A character without a code page 437 form,
  // invalid UTF-8, a CR or a Ctrl-Z is an error; more characters than the
  // field holds is a warning.
  void AddText(std::string_view text, std::size_t entry, std::size_t field,
               const Locator& locate);
  void Warn(InputPosition at, std::string text) { Say(false, at, std::move(text)); }
  void Fail(InputPosition at, std::string text) { Say(true, at, std::move(text)); }
  bool failed() const { return result_.failed; }
  ImportResult Finish();

 private:
  void Say(bool error, InputPosition at, std::string text);

  ImportResult result_;
  std::size_t errors_ = 0;
};

// The label ("name", "line2" ...) and capacity of field `field`, 0 to 7.
const char* FieldLabel(std::size_t field);
std::size_t FieldCapacity(std::size_t field);
