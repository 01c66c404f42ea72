#include "app/import.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/output_file.h"
#include "app/tool.h"
#include "charset/shown_text.h"
#include "charset/utf8.h"
#include "common/hex.h"
#include "companions/csv_import.h"
#include "companions/encoding_names.h"
#include "companions/json_edits.h"
#include "companions/json_import.h"
#include "companions/json_writer.h"
#include "companions/json_substitutes.h"
#include "companions/list_builder.h"
#include "companions/list_edit.h"
#include "companions/messages.h"
#include "companions/record_text.h"
#include "companions/text_import.h"
#include "platform/error_text.h"
#include "platform/tool_os.h"

namespace {

constexpr char kProgram[] = "bbslist-import";
constexpr char kUsage[] =
    "usage: bbslist-import [--from text|json|csv] [--encoding ENCODING]\n"
    "                      [--paragraphs | --blank-between] [--substitute]\n"
    "                      [--separator C] [--header | --no-header]\n"
    "                      [--substitute-file FILE] [--format text|json]\n"
    "                      [--output FILE | --split] [--quiet] [INPUT]\n"
    "       bbslist-import --edits EDITS [--substitute] [--substitute-file FILE]\n"
    "                      [--format text|json] [--output FILE | --split] [--quiet] [LIST]\n";
constexpr char kHelp[] =
    "Makes a list that the converter reads as meant, in code page 437 with CR LF\n"
    "line ends, from text of today's editors, CSV or the JSON of bbslist-dump.\n"
    "\n"
    "  --from text     text, one line per field, with LF, CR LF or CR line ends\n"
    "                  (the default)\n"
    "  --from json     the JSON array that bbslist-dump --format json writes\n"
    "  --from csv      CSV as spreadsheets save it, one row an entry, a first row\n"
    "                  of field names (name, line2 ... line8) or the fields in order\n"
    "  --separator C   CSV: the character between cells (tab for a tab), in place\n"
    "                  of the one the rows hold alike\n"
    "  --header        CSV: the first row names the columns, in the order of the\n"
    "                  fields unless it names them\n"
    "  --no-header     CSV: the first row is an entry\n"
    "  --encoding E    how the text's bytes are read: utf-8 (the default), cp437\n"
    "                  (an MS-DOS list, taken as it is but for its line ends),\n"
    "                  cp850 (MS-DOS in western Europe), windows-1252 or latin-1\n"
    "                  (read as windows-1252), utf-16le or utf-16be (UTF-16\n"
    "                  without a byte order mark), as iconv and Python spell\n"
    "                  them; UTF-16 with a byte order mark is read as such\n"
    "  --paragraphs    a blank line ends an entry, in place of every eight lines\n"
    "  --blank-between eight lines an entry, blank ones too, and blank lines\n"
    "                  between the entries\n"
    "  --substitute    a character that code page 437 lacks becomes the nearest\n"
    "                  one it has, such as a for \xc3\xa3 or EUR for \xe2\x82\xac, with a\n"
    "                  warning\n"
    "  --substitute-file FILE\n"
    "                  substitutes of your own first, a JSON object such as\n"
    "                  {\"\xe2\x82\xac\": \"Euro\"}; implies --substitute\n"
    "  --edits EDITS   change the list LIST (not text) as the JSON array of EDITS\n"
    "                  says, every byte the edits do not change left as it is\n"
    "  --format json   the errors and warnings as JSON lines, for programs\n"
    "  -o, --output FILE\n"
    "                  write the list into FILE, replacing it only when the\n"
    "                  whole input imported cleanly (standard output otherwise,\n"
    "                  but not a terminal; - is standard output, a terminal too),\n"
    "                  and say what was written\n"
    "  --split         write a list of any length as BBSLIST1.DAT, BBSLIST2.DAT\n"
    "                  ... of at most 512 entries each, in the current folder\n"
    "  -q, --quiet     no closing line of what was written\n"
    "  -h, --help      this text\n"
    "  -V, --version   the version\n"
    "\n"
    "INPUT is standard input unless given (-- before a name that begins with -).\n"
    "Errors and warnings go to standard error as INPUT:LINE:COLUMN: error: TEXT;\n"
    "on an error nothing is written.\n";

// Says the import's messages on standard error: as lines that editors jump
// to, INPUT:LINE:COLUMN: error: TEXT, or as JSON lines, one object each.
class Messages {
 public:
  explicit Messages(bool json) : json_(json) {}

  // Says the messages an import of `name` gave.
  void SayAll(std::string_view name, const std::vector<ImportMessage>& messages) {
    std::string out;
    for (const ImportMessage& message : messages) Append(name, &message.at, message, out);
    Write(out);
  }

  // Says an error of the program that has no place in an input, or with
  // `error` false a warning.
  void Fail(ImportKind kind, std::string_view text, std::vector<std::string> options = {},
            bool error = true) {
    Write(Line(kind, text, std::move(options), error));
  }

  // The line Fail writes.
  std::string Line(ImportKind kind, std::string_view text, std::vector<std::string> options = {},
                   bool error = true) const {
    ImportMessage message;
    message.error = error;
    message.kind = kind;
    message.text = text;
    message.options = std::move(options);
    std::string out;
    Append({}, nullptr, message, out);
    return out;
  }

  // Says what was done, once it is done: neither an error nor a warning.
  void Note(ImportKind kind, std::string_view text) {
    ImportMessage message;
    message.kind = kind;
    message.text = text;
    std::string out;
    Append({}, nullptr, message, out, "note");
    Write(out);
  }

 private:
  // Appends `message`, of the place `at` in the input `name` or of none,
  // as its line; `severity` is "note", or by default "error" or "warning"
  // as the message is.
  void Append(std::string_view name, const InputPosition* at, const ImportMessage& message,
              std::string& out, const char* severity = nullptr) const {
    if (severity == nullptr) severity = message.error ? "error" : "warning";
    if (json_) {
      AppendJsonLine(AsJson(name, at, message, severity), out);
      out += '\n';
    } else if (at != nullptr) {
      out += PlacedLine(ShownName(name), at->line, at->column, severity, message.text);
    } else {
      out += std::string(kProgram) + ": " + message.text + '\n';
    }
  }

  // The object of a JSON line: every member there for every message, null
  // where it tells nothing.
  static Json AsJson(std::string_view name, const InputPosition* at, const ImportMessage& message,
                     const char* severity) {
    auto text = [](std::string_view words) { return JsonText(words, TextCoding::kUtf8); };
    Json object{{"kind", ImportKindName(message.kind)}, {"severity", severity}};
    object["input"] = at != nullptr ? text(ShownName(name)) : Json(nullptr);
    object["line"] = at != nullptr ? Json(at->line) : Json(nullptr);
    object["column"] = at != nullptr ? Json(at->column) : Json(nullptr);
    object["entry"] = message.entry != 0 ? Json(message.entry) : Json(nullptr);
    object["field"] = message.field ? text(FieldLabel(*message.field)) : Json(nullptr);
    object["character"] = nullptr;
    object["code_point"] = nullptr;
    if (message.character) {
      std::string character, code = "U+";
      AppendUtf8(*message.character, character);
      AppendHex(code, *message.character, 4);
      object["character"] = text(character);
      object["code_point"] = code;
    }
    object["substitute"] = message.substitute.empty() ? Json(nullptr) : text(message.substitute);
    object["options"] = Json::array();
    for (const std::string& option : message.options) object["options"].push_back(text(option));
    object["text"] = text(message.text);
    return object;
  }

  static void Write(const std::string& out) { WriteError(out); }

  bool json_;
};

struct Input {
  std::string data;
  std::optional<Refusal> failure;
};

Input ReadInput(platform::FileHandle file, std::string_view name) {
  Input input;
  // Grown as the input comes, up to the limit; one byte more, read apart,
  // tells an input at the limit from a larger one, and the input's memory
  // never grows past the limit for it.
  constexpr std::size_t kPiece = 1 << 20;
  platform::IoResult got;
  bool larger = false;
  for (;;) {
    std::size_t before = input.data.size();
    if (before == kImportInputLimit) {
      char more;
      got = ReadFull(file, &more, 1);
      larger = got.bytes > 0;
      break;
    }
    std::size_t want = std::min(kPiece, kImportInputLimit - before);
    input.data.resize(before + want);
    got = ReadFull(file, input.data.data() + before, want);
    input.data.resize(before + got.bytes);
    if (!got.error.ok() || got.bytes < want) break;
  }
  if (!got.error.ok()) {
    input.failure = Refusal{ImportKind::kCannotRead,
                            Cannot("read", ShownName(name), platform::ErrorText(got.error)),
                            got.error};
  } else if (larger) {
    input.failure = Refusal{ImportKind::kTooLarge,
                            ShownName(name) +
                                " is larger than 16 MiB, more than any list that converts needs"};
  }
  return input;
}

// Reads the input `name`, standard input for "-", whole; returns the status
// of a failure to, having said why.
int ReadWhole(std::string_view name, Input& input, std::string_view& shown, Messages& say) {
  int status = RunOnInput(
      kProgram, name, "<stdin>", 1,
      [&](platform::FileHandle file, std::string_view read_as) {
        input = ReadInput(file, read_as);
        shown = read_as;
        return 0;
      },
      [&](InputNote note, std::string_view words) {
        bool cannot_open = note == InputNote::kCannotOpen;
        say.Fail(cannot_open ? ImportKind::kCannotRead : ImportKind::kFromTerminal, words, {},
                 cannot_open);
      });
  if (status == 0 && input.failure) {
    say.Fail(input.failure->kind, input.failure->text);
    status = 1;
  }
  return status;
}

// "5 entries", "1 entry", or "an empty list".
std::string EntriesWords(std::size_t entries) {
  if (entries == 0) return "an empty list";
  return std::to_string(entries) + (entries == 1 ? " entry" : " entries");
}

// How `path`, a name given to --output, is named in words.
std::string OutputName(std::string_view path) {
  return path == "-" ? "standard output" : ShownName(path);
}

// The name of part `number` (from 1) of a list written in parts, as the
// page names them too.
std::string PartName(std::size_t number) { return "BBSLIST" + std::to_string(number) + ".DAT"; }

// The entries of part `part` (from 0) of a list of `entries` in `parts`
// parts of at most 512.
std::size_t EntriesOfPart(std::size_t entries, std::size_t part) {
  std::size_t first = part * kTableSlots;
  return std::min(kTableSlots, entries - std::min(entries, first));
}

// Part `part` (from 0) of the list `imported` made, in `parts` parts: a
// list of its own, as the edits that delete the other entries make it.
std::string ListPart(const ImportResult& imported, std::size_t part, std::size_t parts) {
  if (parts == 1) return imported.list;
  std::size_t entries = imported.entries;
  std::size_t first = part * kTableSlots, held = EntriesOfPart(entries, part);
  std::vector<ListEdit> deletes(entries - held);
  for (std::size_t i = 0; i < deletes.size(); ++i) {
    deletes[i].kind = ListEdit::Kind::kDelete;
    deletes[i].entry = i < first ? 1 : held + 1;
  }
  return EditList(imported.list, deletes).list;
}

// Warns of the part after the last of `parts`, if there is one: a part of
// a longer list written before is no part of this one.
void WarnOfOldPart(std::size_t parts, Messages& say) {
  platform::PathFacts facts;
  std::string next = PartName(parts + 1);
  if (platform::CurrentToolOs().Inspect(next.c_str(), facts).ok() &&
      facts.kind != platform::PathFacts::Kind::kMissing) {
    say.Fail(ImportKind::kOldPart,
             next + " is there from before and is no part of this list; it is left as it was",
             {}, false);
  }
}

// Writes the list `imported` made in parts of at most 512 entries into
// BBSLIST1.DAT, BBSLIST2.DAT ... in the current folder; returns the status.
int WriteParts(const ImportResult& imported, const ToolArgs& options, Messages& say) {
  std::size_t entries = imported.entries;
  std::size_t parts = std::max<std::size_t>(1, (entries + kTableSlots - 1) / kTableSlots);
  std::vector<std::string> written;
  for (std::size_t part = 0; part < parts; ++part) {
    std::string name = PartName(part + 1);
    if (std::optional<Refusal> failure =
            WriteOutputFile(name, ListPart(imported, part, parts), imported.no_text)) {
      say.Fail(failure->kind, failure->text);
      if (!written.empty()) {
        say.Note(ImportKind::kWritten, "the parts before it were written: " +
                                           JoinWords(written, " and "));
      }
      return 1;
    }
    written.push_back(name + " (" + EntriesWords(EntriesOfPart(entries, part)) + ")");
  }
  WarnOfOldPart(parts, say);
  if (!options.flags.contains("--quiet")) {
    say.Note(ImportKind::kWritten, "wrote " + EntriesWords(entries) + " in " +
                                       std::to_string(parts) + (parts == 1 ? " part: " : " parts: ") +
                                       JoinWords(written, " and "));
  }
  return 0;
}

// Refuses a record file given for a list, as a slip of tab completion
// gives BBSLIST.INF for BBSLIST.DAT: its length bytes and NULs would make a
// list of nothing. Returns whether it refused.
bool RefuseRecordFile(const Input& input, std::string_view name, Messages& say) {
  if (!LooksLikeRecordFile(input.data)) return false;
  std::string example = name == "<stdin>" ? "" : " (bbslist-dump " + ShownName(name) +
                                                     " > BBSLIST.DAT)";
  say.Fail(ImportKind::kRecordFile,
           ShownName(name) + " is a record file, as bbslist writes BBSLIST.INF, not a list: "
           "bbslist-dump makes a list of its records" + example);
  return true;
}

// Writes the list `imported` made of the input `name`, with its messages;
// returns the status. Written into a file, the list is named with its
// entries in a closing line, unless asked for quiet.
int WriteList(const ImportResult& imported, std::string_view name, const ToolArgs& options,
              Messages& say) {
  say.SayAll(name, imported.messages);
  if (imported.failed) return 1;
  if (options.flags.contains("--split")) return WriteParts(imported, options, say);
  auto output = options.values.find("--output");
  if (output == options.values.end()) {
    return WriteOutOrSay(kProgram, imported.list, Output::kBytes) ? 0 : 1;
  }
  std::optional<Refusal> failure =
      WriteOutputFile(std::string(output->second), imported.list, imported.no_text);
  if (failure) {
    say.Fail(failure->kind, failure->text);
    return 1;
  }
  if (!options.flags.contains("--quiet")) {
    say.Note(ImportKind::kWritten,
             "wrote " + EntriesWords(imported.entries) + " to " + OutputName(output->second));
  }
  return 0;
}

// Applies the edits of the file `edits` to the list of the input; returns
// the status.
int Edit(std::string_view edits, const ToolArgs& options, const TextImport& how,
         Messages& say) {
  Input changes, list;
  std::string_view changes_name, list_name;
  if (int status = ReadWhole(edits, changes, changes_name, say)) return status;
  if (int status = ReadWhole(options.operand.value_or("-"), list, list_name, say)) return status;
  if (RefuseRecordFile(list, list_name, say)) return 1;
  ListBuilder reading;
  std::optional<std::vector<ListEdit>> read = ReadEdits(changes.data, reading);
  if (!read) {
    say.SayAll(changes_name, reading.Finish().messages);
    return 1;
  }
  return WriteList(EditList(list.data, *read, how.substitute, how.own), changes_name, options,
                   say);
}

// Whether the list would go to a terminal, unasked, having said why it does
// not. A list is bytes for a program, not text for a person: a terminal
// would act on its controls and show its letters of code page 437 as
// others. It goes there only when named, as compressors have it.
bool RefusesTerminal(const ToolArgs& options, Messages& say) {
  if (options.values.contains("--output") || options.flags.contains("--split") ||
      !platform::CurrentToolOs().IsTerminal(platform::StandardStream::kOutput)) {
    return false;
  }
  say.Fail(ImportKind::kToTerminal,
           "the list is not written to the terminal, which would act on its control bytes and "
           "show its letters of code page 437 as others: name a file with --output FILE, or "
           "send standard output to one with >; --output - writes it here all the same",
           {"--output FILE", "--output -"});
  return true;
}

// The command line of an import, read: how the input is read and the
// messages given, and in `options.wrong` the first option that does not
// fit, if any.
struct ImportOptions {
  ToolArgs options;
  TextImport how;
  bool from_json = false;
  bool from_csv = false;
  bool json_messages = false;
};

// Takes --from and --format, which is how the messages are given: a form
// of input given there was meant for --from.
void TakeForms(ImportOptions& read) {
  ToolArgs& options = read.options;
  std::size_t from = TakeChoice(options, "--from", {"text", "json", "csv"});
  read.from_json = from == 1;
  read.from_csv = from == 2;
  if (auto format = options.values.find("--format");
      format != options.values.end() && options.wrong.empty()) {
    std::string asked = ShownText(format->second);
    for (std::string_view form : {"csv", "dat", "list"}) {
      if (!SameLetters(form, format->second)) continue;
      options.wrong = "--format is how the messages are given, text or json, not " + asked +
                      (form == "csv" ? "; to read CSV, give --from csv"
                                     : "; to read a list or text, give --from text");
    }
  }
  read.json_messages = TakeChoice(options, "--format", {"text", "json"}) == 1;
}

void TakeEncoding(ImportOptions& read) {
  ToolArgs& options = read.options;
  auto named = options.values.find("--encoding");
  if (named == options.values.end()) return;
  if (std::optional<TextEncoding> encoding = EncodingNamed(named->second)) {
    read.how.encoding = *encoding;
  } else if (options.wrong.empty()) {
    options.wrong = "--encoding takes utf-8, cp437, cp850, windows-1252, latin-1, utf-16le or "
                    "utf-16be (in any letter case, and as iconv and Python spell them), not " +
                    ShownText(named->second);
  }
}

// Takes the ways to read blank lines, --substitute and --split, each
// where it fits the form of the input.
void TakeTextOptions(ImportOptions& read) {
  ToolArgs& options = read.options;
  TextImport& how = read.how;
  how.paragraphs = options.flags.contains("--paragraphs");
  how.blank_between = options.flags.contains("--blank-between");
  how.substitute = options.flags.contains("--substitute");
  how.any_count = options.flags.contains("--split");
  if (how.any_count && options.values.contains("--output") && options.wrong.empty()) {
    options.wrong = "--split writes BBSLIST1.DAT, BBSLIST2.DAT ... in the current folder, and "
                    "takes no --output";
  }
  bool shaped = how.paragraphs || how.blank_between;
  if (how.paragraphs && how.blank_between && options.wrong.empty()) {
    options.wrong = "--paragraphs and --blank-between are two ways to read blank lines; "
                    "give one";
  }
  if (read.from_json && options.wrong.empty() &&
      (shaped || options.values.contains("--encoding"))) {
    options.wrong =
        "--encoding, --paragraphs and --blank-between are for text, not for --from json";
  }
  if (read.from_csv && options.wrong.empty() && shaped) {
    options.wrong =
        "--paragraphs and --blank-between are for text, not for --from csv, where a row is "
        "an entry";
  }
}

void TakeCsvOptions(ImportOptions& read) {
  ToolArgs& options = read.options;
  TextImport& how = read.how;
  bool header = options.flags.contains("--header"), no_header = options.flags.contains("--no-header");
  how.header = header ? CsvHeader::kNames : no_header ? CsvHeader::kNone : CsvHeader::kFind;
  if (auto separator = options.values.find("--separator"); separator != options.values.end()) {
    std::string_view given = separator->second;
    how.separator = given == "tab" ? '\t' : given.size() == 1 ? given[0] : '\0';
    if (options.wrong.empty() && (how.separator == '\0' || how.separator == '"' ||
                                  how.separator == '\r' || how.separator == '\n')) {
      options.wrong = "--separator takes one character other than a quote or a line end, or "
                      "tab";
    }
  }
  if (options.wrong.empty() && header && no_header) {
    options.wrong = "--header and --no-header say two things of the first row; give one";
  }
  if (options.wrong.empty() && !read.from_csv &&
      (header || no_header || options.values.contains("--separator"))) {
    options.wrong = "--separator, --header and --no-header are for --from csv";
  }
}

// Refuses --edits with the options of an import, and any two of the edits,
// the substitutes and the input from standard input.
void CheckInputs(ImportOptions& read) {
  ToolArgs& options = read.options;
  bool shaped = read.how.paragraphs || read.how.blank_between;
  auto edits = options.values.find("--edits");
  bool edits_given = edits != options.values.end();
  if (edits_given && options.wrong.empty() &&
      (shaped || options.values.contains("--encoding") || options.values.contains("--from"))) {
    options.wrong = "--edits changes a list, and takes no --from, --encoding, --paragraphs or "
                    "--blank-between";
  }
  bool input_from_stdin = options.operand.value_or("-") == "-";
  if (edits_given && options.wrong.empty() && edits->second == "-" && input_from_stdin) {
    options.wrong = "the edits and the list cannot both come from standard input";
  }
  if (auto file = options.values.find("--substitute-file");
      file != options.values.end() && options.wrong.empty() && file->second == "-" &&
      (input_from_stdin || (edits_given && edits->second == "-"))) {
    options.wrong = "the substitutes and the input cannot both come from standard input";
  }
}

ImportOptions ReadImportOptions(std::span<const std::string_view> args) {
  ImportOptions read;
  read.options =
      ParseToolArgs(args, {"--from", "--output", "--encoding", "--edits", "--format",
                           "--substitute-file", "--separator"},
                    {"--paragraphs", "--substitute", "--quiet", "--split", "--blank-between",
                     "--header", "--no-header"});
  TakeForms(read);
  TakeEncoding(read);
  TakeTextOptions(read);
  TakeCsvOptions(read);
  CheckInputs(read);
  return read;
}

// Reads the user's own substitutes of --substitute-file, if given, into
// `own`, which `how` then takes; returns the status of a failure to, having
// said why.
int ReadOwnSubstitutes(const ToolArgs& options, TextImport& how, OwnSubstitutes& own,
                       Messages& say) {
  auto file = options.values.find("--substitute-file");
  if (file == options.values.end()) return 0;
  Input given;
  std::string_view given_name;
  if (int status = ReadWhole(file->second, given, given_name, say)) return status;
  ListBuilder reading;
  std::optional<OwnSubstitutes> read = ReadSubstitutes(given.data, ShownName(given_name), reading);
  say.SayAll(given_name, reading.Finish().messages);
  if (!read) return 1;
  own = std::move(*read);
  how.substitute = true;
  how.own = &own;
  return 0;
}

// Whether the input, not given a form, looks like another form than text,
// having said how to read it: text is the default, but the JSON of a dump
// or CSV with its header never becomes a list of its lines unasked.
bool RefusesUnnamedForm(const Input& input, std::string_view name, const ToolArgs& options,
                        Messages& say) {
  if (options.values.contains("--from")) return false;
  if (LooksLikeDumpJson(input.data)) {
    say.Fail(ImportKind::kDumpJson,
             ShownName(name) +
                 " is JSON as bbslist-dump writes it: import it with --from json, or with "
                 "--from text to take its lines as they are",
             {"--from json", "--from text"});
    return true;
  }
  if (LooksLikeCsvWithHeader(input.data)) {
    say.Fail(ImportKind::kCsvHeader,
             ShownName(name) +
                 " is CSV whose first row names the fields, as a spreadsheet saves it: "
                 "import it with --from csv, or with --from text to take its lines as they "
                 "are",
             {"--from csv", "--from text"});
    return true;
  }
  return false;
}

// Imports the input and writes the list made of it; returns the status.
int ImportInput(const ImportOptions& read, Messages& say) {
  // The input is read whole and closed before anything is written, which
  // may replace that very file.
  Input input;
  std::string_view shown;
  if (int status = ReadWhole(read.options.operand.value_or("-"), input, shown, say)) {
    return status;
  }
  if (RefuseRecordFile(input, shown, say)) return 1;
  if (RefusesUnnamedForm(input, shown, read.options, say)) return 1;
  ImportResult imported = read.from_json  ? ImportJson(input.data, read.how)
                          : read.from_csv ? ImportCsv(input.data, read.how)
                                          : ImportText(input.data, read.how);
  return WriteList(imported, shown, read.options, say);
}

int Import(std::span<const std::string_view> args) {
  ImportOptions read = ReadImportOptions(args);
  const ToolArgs& options = read.options;
  Messages say(read.json_messages);
  if (auto answered = AnswerToolArgs(options, kProgram, kUsage, kHelp)) return *answered;
  if (RefusesTerminal(options, say)) return 1;
  // The user's own substitutes are read first: they are asked for with
  // every other, and a fault in them stops the import before any input.
  OwnSubstitutes own;
  if (int status = ReadOwnSubstitutes(options, read.how, own, say)) return status;
  std::string out_of_memory = say.Line(ImportKind::kOutOfMemory,
                                       Cannot("take", "the memory the work needs", "out of memory"));
  return WithinMemory(out_of_memory, 1, [&] {
    if (auto edits = options.values.find("--edits"); edits != options.values.end()) {
      return Edit(edits->second, options, read.how, say);
    }
    return ImportInput(read, say);
  });
}

}  // namespace

int RunImport(std::span<const std::string_view> args) {
  int status = Import(args);
  SayGateNotes(kProgram);
  return status;
}
