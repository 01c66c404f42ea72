#include "app/check.h"

#include <optional>
#include <string>

#include "app/tool.h"
#include "charset/shown_text.h"
#include "companions/json_writer.h"
#include "companions/list_check.h"
#include "companions/messages.h"
#include "companions/record_text.h"
#include "list/list_reader.h"
#include "platform/error_text.h"
#include "platform/tool_os.h"

namespace {

constexpr char kProgram[] = "bbslist-check";
constexpr char kUsage[] = "usage: bbslist-check [--format text|json] [FILE]\n";
constexpr char kHelp[] =
    "Reads a list as the converter reads it and reports what the converter\n"
    "will do that a person may not expect: blank lines between entries, lines\n"
    "cut to their field, LF and CR CR LF line ends, an LF inside a line, UTF-8\n"
    "(a byte order mark too), code page 850, Windows-1252 and UTF-16 text, a\n"
    "table saved as CSV, bytes after a Ctrl-Z, a 513th entry, a short last\n"
    "entry, control bytes in a field (ESC, BEL and the like), and a NUL byte,\n"
    "which says the file is no text list.\n"
    "Each finding is a line\n"
    "FILE:LINE:COLUMN: warning: TEXT.\n"
    "\n"
    "  --format text  the findings as lines for editors (the default)\n"
    "  --format json  the findings as a JSON array, for programs\n"
    "  -h, --help     this text\n"
    "  -V, --version  the version\n"
    "\n"
    "FILE is BBSLIST.DAT in the current folder unless given; - reads\n"
    "standard input. The status is 0 when there is nothing to report, 1 when\n"
    "there are findings and 2 when the list cannot be read.\n";

// Findings are gathered into pieces of about this size before they go out.
constexpr std::size_t kOutputPiece = 64 * 1024;

// A finding as an object of --format json.
Json AsJson(const Finding& finding) {
  Json object{{"line", finding.line},
              {"column", finding.column},
              {"kind", FindingKindName(finding.kind)},
              {"entry", finding.entry},
              {"field", finding.field != nullptr ? JsonText(finding.field, TextCoding::kUtf8)
                                                 : Json(nullptr)},
              {"count", finding.count}};
  if (finding.kind == FindingKind::kBlankLineGroups) {
    object["shape"] = BlankLineShapeName(finding.blank_lines.shape());
  }
  if (finding.kind == FindingKind::kCut) {
    object["dropped"] =
        JsonText({reinterpret_cast<const char*>(finding.dropped), finding.dropped_size},
                 TextCoding::kCp437);
  }
  object["text"] = JsonText(DescribeFinding(finding), TextCoding::kUtf8);
  return object;
}

// Writes each finding as FILE:LINE:COLUMN: warning: TEXT, the form that
// editors jump to, or as an object of a JSON array.
class FindingPrinter final : public FindingSink {
 public:
  FindingPrinter(std::string_view name, bool json) : name_(ShownName(name)), json_(json) {
    if (json_) array_.Begin(out_);
  }

  void Report(const Finding& finding) override {
    ++count_;
    if (json_) {
      array_.Add(AsJson(finding), out_);
    } else {
      out_ += PlacedLine(name_, finding.line, finding.column, "warning", DescribeFinding(finding));
    }
    if (out_.size() >= kOutputPiece) Flush();
  }

  // Ends the JSON array, if any.
  void Finish() {
    if (json_) array_.End(out_);
  }

  // Writes out what is held back; false if standard output failed, now or
  // before.
  bool Flush() {
    if (failed_) return false;
    failed_ = !WriteOutOrSay(kProgram, out_);
    out_.clear();
    return !failed_;
  }

  std::size_t count() const { return count_; }

 private:
  std::string name_;
  bool json_;
  JsonArrayLines array_;
  std::string out_;
  std::size_t count_ = 0;
  bool failed_ = false;
};

// Checks the open list `file`, shown as `name`; returns the status.
int Check(platform::FileHandle file, std::string_view name, bool json) {
  FindingPrinter printer(name, json);
  platform::OsError error = CheckList(file, printer);
  printer.Finish();
  bool written = printer.Flush();
  if (!error.ok()) {
    SayTo(kProgram, Cannot("read", ShownName(name), platform::ErrorText(error)));
    return 2;
  }
  if (!written) return 2;
  return printer.count() > 0 ? 1 : 0;
}

}  // namespace

int RunCheck(std::span<const std::string_view> args) {
  ToolArgs options = ParseToolArgs(args, {"--format"});
  bool json = TakeChoice(options, "--format", {"text", "json"}) == 1;
  if (auto answered = AnswerToolArgs(options, kProgram, kUsage, kHelp)) return *answered;
  // Out of memory, the list could not be read: the status of a list that
  // cannot be, not the one of findings.
  int status = WithinMemory(OutOfMemoryLine(kProgram), 2, [&] {
    return RunOnInput(kProgram, options.operand.value_or(kListFileName), "<stdin>", 2,
                      [&](platform::FileHandle file, std::string_view name) {
                        return Check(file, name, json);
                      });
  });
  SayGateNotes(kProgram);
  return status;
}
