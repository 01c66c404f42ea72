// What the companion programs share: a command line of options with a
// value, --help, --version and at most one operand; messages to standard
// error under the program's name; opening the input they are given and
// reading it whole; writing standard output.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "platform/tool_os.h"
#include "platform/write_all.h"

struct ToolArgs {
  // Options given with a value, as `--name VALUE` or `--name=VALUE`.
  std::map<std::string_view, std::string_view> values;
  // Options without a value that were given.
  std::set<std::string_view> flags;
  std::optional<std::string_view> operand;
  bool help = false;
  bool version = false;
  // Why the command line is wrong, or empty when it is right.
  std::string wrong;
};

// Reads `args`, the program's name left out. An unknown option, a missing
// value or a second operand makes the command line wrong. `-` is an
// operand, and so is everything after `--`. The options in `valued` (such
// as "--format") take a value; those in `flags` take none. The short forms
// of convention stand for their long options where the program has them:
// -h and -V always, -o FILE (or -oFILE) for --output, -q for --quiet.
ToolArgs ParseToolArgs(std::span<const std::string_view> args,
                       std::initializer_list<std::string_view> valued,
                       std::initializer_list<std::string_view> flags = {});

// "cannot VERB WHAT: WHY", the one form of a message about something the
// system would not do, such as "cannot read BBSLIST.DAT: Permission denied".
std::string Cannot(std::string_view verb, std::string_view what, std::string_view why);

// Writes "PROGRAM: MESSAGE" and a line end to standard error.
void SayTo(std::string_view program, std::string_view message);

// `words` as a person lists them: "a, b and c", with `last` (" and " or
// " or ") before the last.
template <class Words>
std::string JoinWords(const Words& words, std::string_view last) {
  std::string joined;
  std::size_t i = 0;
  for (const auto& word : words) {
    joined += i == 0 ? "" : i + 1 == words.size() ? last : ", ";
    joined += word;
    ++i;
  }
  return joined;
}

// Whether `a` and `b` are the same but for the letter case of ASCII.
bool SameLetters(std::string_view a, std::string_view b);

// Takes the value of `option` as one of `choices`, in any letter case, and
// returns which: 0, the first, when the option is not given. A value that
// is none of them makes the command line wrong, and 0 is returned.
std::size_t TakeChoice(ToolArgs& args, std::string_view option,
                       std::initializer_list<std::string_view> choices);

// Handles a wrong command line, --help and --version, which end the program:
// writes why the line is wrong and the usage, or the usage with `help`
// behind it for --help, or the version, and returns the status, 2 when they
// cannot be written. Returns nothing when the program has its work to do.
std::optional<int> AnswerToolArgs(const ToolArgs& args, std::string_view program,
                                  std::string_view usage, std::string_view help);

// Runs `work` and returns its status; when memory runs out inside it, says
// so in `words`, a line made before, so that saying it takes no memory, and
// returns `status`: a clear error, never an abort.
int WithinMemory(const std::string& words, int status, const std::function<int()>& work);

// The line a companion says when memory runs out.
std::string OutOfMemoryLine(std::string_view program);

// Reads until `size` bytes are in or the input ends; returns how many came,
// and the error of a read that failed.
platform::IoResult ReadFull(platform::FileHandle file, void* buffer, std::size_t size);

// What a companion writes to standard output: UTF-8 text for a person, or
// bytes for a file, such as a list in code page 437.
enum class Output { kText, kBytes };

// What reaches a device: `list`, a list's bytes, with each line's text
// through the device gate, so that what `device` acts on is '?', and its
// CR LF line ends kept. Sets `masked` when a '?' was written.
std::string GatedList(std::string_view list, platform::Device device, bool& masked);

// What reaches a device: `text`, UTF-8 text, with each character that
// `device` acts on written as its escape (\x1b, \u009b), the line ends LF
// and CR LF kept; to a terminal that reads bytes, each character beyond
// ASCII too, since its bytes would be other letters and controls there.
// Sets `escaped` when an escape was written.
std::string GatedText(std::string_view text, platform::Device device, bool& escaped);

// What the gate did to standard output in a run of a companion, said once
// at its end.
enum class GateNote : std::uint8_t { kBytesMasked, kGlyphsShown, kTextEscaped };
void NoteGate(GateNote note);
// Says on standard error, under `program`, what the gate did to standard
// output since the last time, and forgets it.
void SayGateNotes(std::string_view program);

// Writes out what is held back, then `text`, as `form`, through the gate
// where standard output reaches a device; when that fails, says so under
// `program` and returns false.
bool WriteOutOrSay(std::string_view program, std::string_view text, Output form = Output::kText);

// Writes `text`, UTF-8, to standard error, through the gate where it
// reaches a device.
void WriteError(std::string_view text);

// What RunOnInput says of the input it opens.
enum class InputNote { kFromTerminal, kCannotOpen };
// Says a note of RunOnInput, in the words given.
using InputSayer = std::function<void(InputNote, std::string_view words)>;

// Runs `work` on the input `name`: standard input for "-", shown as
// `stdin_name`, or else the file opened for reading, closed afterwards.
// Returns the status of `work`, or `open_failure` when the file does not
// open, having said why under `program`, or through `say` when given.
int RunOnInput(std::string_view program, std::string_view name, std::string_view stdin_name,
               int open_failure,
               const std::function<int(platform::FileHandle, std::string_view)>& work,
               const InputSayer& say = nullptr);
