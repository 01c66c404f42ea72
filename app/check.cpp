#include "app/check.h"

#include <optional>
#include <string>

#include "app/tool.h"
#include "common/console.h"
#include "list/list_check.h"
#include "list/list_reader.h"
#include "platform/os.h"

namespace {

constexpr char kProgram[] = "bbslist-check";
constexpr char kUsage[] = "usage: bbslist-check [FILE]\n";
constexpr char kHelp[] =
    "Reads a list as the converter reads it and reports what the converter\n"
    "will do that a person may not expect: lines cut to their field, LF line\n"
    "ends, UTF-8 text, bytes after a Ctrl-Z, a 513th entry and a short last\n"
    "entry. Each finding is a line FILE:LINE:COLUMN: warning: TEXT.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "FILE is BBSLIST.DAT in the current folder unless given; - reads\n"
    "standard input. The status is 0 when there is nothing to report, 1 when\n"
    "there are findings and 2 when the list cannot be read.\n";

// Findings are gathered into pieces of about this size before they go out.
constexpr std::size_t kOutputPiece = 64 * 1024;

// Writes each finding as FILE:LINE:COLUMN: warning: TEXT, the form that
// editors jump to.
class FindingPrinter final : public FindingSink {
 public:
  explicit FindingPrinter(std::string_view name) : name_(name) {}

  void Report(const Finding& finding) override {
    ++count_;
    out_ += name_;
    out_ += ':' + std::to_string(finding.line) + ':' + std::to_string(finding.column) +
            ": warning: " + DescribeFinding(finding) + '\n';
    if (out_.size() >= kOutputPiece) Flush();
  }

  // Writes out what is held back; false if standard output failed, now or
  // before.
  bool Flush() {
    if (failed_) return false;
    ConsoleFault fault = ConsoleWriteNow(out_);
    out_.clear();
    if (fault.ok()) return true;
    failed_ = true;
    SayTo(kProgram, "cannot write standard output: " + WhyNotWritten(fault));
    return false;
  }

  std::size_t count() const { return count_; }

 private:
  std::string_view name_;
  std::string out_;
  std::size_t count_ = 0;
  bool failed_ = false;
};

// Checks the open list `file`, shown as `name`; returns the status.
int Check(platform::FileHandle file, std::string_view name) {
  FindingPrinter printer(name);
  platform::OsError error = CheckList(file, printer);
  bool written = printer.Flush();
  if (!error.ok()) {
    SayTo(kProgram, "cannot read " + std::string(name) + ": " + platform::ErrorText(error));
    return 2;
  }
  if (!written) return 2;
  return printer.count() > 0 ? 1 : 0;
}

}  // namespace

int RunCheck(std::span<const std::string_view> args) {
  std::optional<ToolArgs> options = ParseToolArgs(args, {});
  if (auto answered = AnswerToolArgs(options, kProgram, kUsage, kHelp)) return *answered;

  platform::Os& os = platform::CurrentOs();
  std::string_view name = options->operand.value_or(kListFileName);
  if (name == "-") return Check(os.StandardInput(), "<stdin>");
  std::string path(name);
  platform::OpenResult file = os.OpenForReading(path.c_str());
  if (!file.error.ok()) {
    SayTo(kProgram, "cannot open " + path + ": " + platform::ErrorText(file.error));
    return 2;
  }
  int status = Check(file.file, name);
  os.Close(file.file);
  return status;
}
