#include "app/import.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/output_file.h"
#include "app/tool.h"
#include "common/console.h"
#include "list/json_edits.h"
#include "list/list_edit.h"
#include "list/list_import.h"
#include "list/charset/shown_text.h"
#include "platform/error_text.h"
#include "platform/tool_os.h"

namespace {

constexpr char kProgram[] = "bbslist-import";
constexpr char kUsage[] =
    "usage: bbslist-import [--from text|json] [--encoding utf-8|cp437|windows-1252]\n"
    "                      [--paragraphs] [--substitute] [--output FILE] [INPUT]\n"
    "       bbslist-import --edits EDITS [--substitute] [--output FILE] [LIST]\n";
constexpr char kHelp[] =
    "Makes a list that the converter reads as meant, in code page 437 with CR LF\n"
    "line ends, from text of today's editors or the JSON of bbslist-dump.\n"
    "\n"
    "  --from text     text, one line per field, with LF, CR LF or CR line ends\n"
    "                  (the default)\n"
    "  --from json     the JSON array that bbslist-dump --format json writes\n"
    "  --encoding E    how the text's bytes are read: utf-8 (the default), cp437\n"
    "                  (an MS-DOS list, taken as it is but for its line ends) or\n"
    "                  windows-1252 (and Latin-1); UTF-16 with a byte order mark\n"
    "                  is read as such\n"
    "  --paragraphs    a blank line ends an entry, in place of every eight lines\n"
    "  --substitute    a character that code page 437 lacks becomes the nearest\n"
    "                  one it has, such as a for \xc3\xa3, with a warning\n"
    "  --edits EDITS   change the list LIST (not text) as the JSON array of EDITS\n"
    "                  says, every byte the edits do not change left as it is\n"
    "  --output FILE   write the list into FILE, replacing it only when the\n"
    "                  whole input imported cleanly (standard output otherwise)\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "\n"
    "INPUT is standard input unless given. Errors and warnings go to standard\n"
    "error as INPUT:LINE:COLUMN: error: TEXT; on an error nothing is written.\n";

struct Input {
  std::string data;
  std::optional<std::string> failure;
};

Input ReadInput(platform::FileHandle file, std::string_view name) {
  Input input;
  // Grown as the input comes, up to one byte past the limit, which tells an
  // input at the limit from a larger one.
  constexpr std::size_t kPiece = 1 << 20;
  platform::IoResult got;
  while (input.data.size() <= kImportInputLimit) {
    std::size_t before = input.data.size();
    std::size_t want = std::min(kPiece, kImportInputLimit + 1 - before);
    input.data.resize(before + want);
    got = ReadFull(file, input.data.data() + before, want);
    input.data.resize(before + got.bytes);
    if (!got.error.ok() || got.bytes < want) break;
  }
  if (!got.error.ok()) {
    input.failure = "cannot read " + ShownText(name) + ": " + platform::ErrorText(got.error);
  } else if (input.data.size() > kImportInputLimit) {
    input.failure = ShownText(name) +
                    " is larger than 16 MiB, more than any list that converts needs";
  }
  return input;
}

// Reads the input `name`, standard input for "-", whole; returns the status
// of a failure to, having said why.
int ReadWhole(std::string_view name, Input& input, std::string_view& shown) {
  int status = RunOnInput(kProgram, name, "<stdin>", 1,
                          [&](platform::FileHandle file, std::string_view read_as) {
                            input = ReadInput(file, read_as);
                            shown = read_as;
                            return 0;
                          });
  if (status == 0 && input.failure) {
    SayTo(kProgram, *input.failure);
    status = 1;
  }
  return status;
}

// Writes the list `imported` made of the input `name`, with its messages;
// returns the status.
int WriteList(const ImportResult& imported, std::string_view name, const ToolArgs& options) {
  platform::ToolOs& os = platform::CurrentToolOs();
  std::string messages;
  std::string shown = ShownText(name);
  for (const ImportMessage& message : imported.messages) {
    messages += shown + ':' + std::to_string(message.at.line) + ':' +
                std::to_string(message.at.column) +
                (message.error ? ": error: " : ": warning: ") + message.text + '\n';
  }
  os.WriteStderr(messages.data(), messages.size());
  if (imported.failed) return 1;

  if (auto output = options.values.find("--output"); output != options.values.end()) {
    std::optional<std::string> failure =
        WriteOutputFile(std::string(output->second), imported.list);
    if (failure) SayTo(kProgram, *failure);
    return failure ? 1 : 0;
  }
  return WriteOutOrSay(kProgram, imported.list) ? 0 : 1;
}

// Applies the edits of the file `edits` to the list of the input; returns
// the status.
int Edit(std::string_view edits, const ToolArgs& options, bool substitute) {
  Input changes, list;
  std::string_view changes_name, list_name;
  if (int status = ReadWhole(edits, changes, changes_name)) return status;
  if (int status = ReadWhole(options.operand.value_or("-"), list, list_name)) return status;
  std::string why;
  std::optional<std::vector<ListEdit>> read = ReadEdits(changes.data, why);
  if (!read) {
    SayTo(kProgram, ShownText(changes_name) + ": " + why);
    return 1;
  }
  return WriteList(EditList(list.data, *read, substitute), changes_name, options);
}

}  // namespace

int RunImport(std::span<const std::string_view> args) {
  ToolArgs options = ParseToolArgs(args, {"--from", "--output", "--encoding", "--edits"},
                                   {"--paragraphs", "--substitute"});
  bool from_json = TakeChoice(options, "--from", {"text", "json"}) == 1;
  TextImport how;
  how.encoding = static_cast<TextEncoding>(
      TakeChoice(options, "--encoding", {"utf-8", "cp437", "windows-1252"}));
  how.paragraphs = options.flags.contains("--paragraphs");
  how.substitute = options.flags.contains("--substitute");
  if (from_json && options.wrong.empty() &&
      (how.paragraphs || options.values.contains("--encoding"))) {
    options.wrong = "--encoding and --paragraphs are for text, not for --from json";
  }
  auto edits = options.values.find("--edits");
  if (edits != options.values.end() && options.wrong.empty() &&
      (how.paragraphs || options.values.contains("--encoding") ||
       options.values.contains("--from"))) {
    options.wrong = "--edits changes a list, and takes no --from, --encoding or --paragraphs";
  }
  if (edits != options.values.end() && options.wrong.empty() && edits->second == "-" &&
      options.operand.value_or("-") == "-") {
    options.wrong = "the edits and the list cannot both come from standard input";
  }
  if (auto answered = AnswerToolArgs(options, kProgram, kUsage, kHelp)) return *answered;
  if (edits != options.values.end()) return Edit(edits->second, options, how.substitute);
  // The input is read whole and closed before anything is written, which
  // may replace that very file.
  Input input;
  std::string_view shown;
  if (int status = ReadWhole(options.operand.value_or("-"), input, shown)) return status;
  // Text is the default, but the JSON of a dump never becomes a list of its
  // lines unasked.
  if (!options.values.contains("--from") && LooksLikeDumpJson(input.data)) {
    SayTo(kProgram, ShownText(shown) +
                        " is JSON as bbslist-dump writes it: import it with --from json, or "
                        "with --from text to take its lines as they are");
    return 1;
  }
  ImportResult imported =
      from_json ? ImportJson(input.data, how.substitute) : ImportText(input.data, how);
  return WriteList(imported, shown, options);
}
