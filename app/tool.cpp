/*
 * Turns a tool's arguments into settings and carries its input, output and messages past the
 * terminal gate. A run parses its arguments with ParseToolArgs, may narrow a value with
 * TakeChoice, and lets AnswerToolArgs report what is wrong or answer help and version before real
 * work starts. Output and messages are rewritten by GatedList or GatedText only where they reach a
 * device; streams that lead elsewhere get their bytes unchanged. What the gate changed in output
 * is remembered in `gate_notes`, shared by the whole process, until SayGateNotes tells the user.
 */
#include "app/tool.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "charset/shown_text.h"
#include "charset/utf8.h"
#include "common/device_gate.h"
#include "common/terminal_controls.h"
#include "platform/error_text.h"
#include "platform/tool_os.h"

namespace {

// The short forms people type first for the long options that have one by
// convention; each stands only where its long option is one of the
// program's.
struct ShortOption {
  char letter;
  std::string_view long_name;
};
constexpr ShortOption kShortOptions[] = {
    {'h', "--help"}, {'V', "--version"}, {'o', "--output"}, {'q', "--quiet"}};

// `args` with the short options written out long: "-qo FILE" and "-qoFILE"
// are "--quiet --output FILE", as getopt reads them. An argument with a
// letter that stands for nothing here stays as it is, to be refused.
std::vector<std::string_view> Expanded(std::span<const std::string_view> args,
                                       std::initializer_list<std::string_view> valued,
                                       std::initializer_list<std::string_view> flags) {
  auto takes = [](std::initializer_list<std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  auto option_of = [](char letter) -> std::string_view {
    for (const ShortOption& option : kShortOptions) {
      if (option.letter == letter) return option.long_name;
    }
    // An empty name marks an unknown letter; it matches neither list, so the caller sees the
    // letter as unknown.
    return {};
  };
  std::vector<std::string_view> out;
  // `value_next` means that the argument after this one belongs to a valued option. It must pass
  // unread: in "--output -q", the "-q" is a file name and not --quiet.
  bool value_next = false, options_end = false;
  for (std::string_view arg : args) {
    bool value = std::exchange(value_next, false);
    // Values, names after "--", a lone "-", plain words and long options pass through unchanged.
    // Only an exact long name claims the next argument, so "--output=x" does not; and a "--" that
    // is itself a value does not end the options.
    if (value || options_end || arg.size() < 2 || arg[0] != '-' || arg[1] == '-') {
      out.push_back(arg);
      options_end = options_end || (!value && arg == "--");
      value_next = !value && !options_end && takes(valued, arg);
      continue;
    }
    std::vector<std::string_view> written;
    bool known = true;
    for (std::size_t i = 1; i < arg.size() && known; ++i) {
      std::string_view name = option_of(arg[i]);
      // A valued option ends its cluster: the letters after it are its value, even if they are
      // option letters themselves. "-oq" gives "--output" and "q".
      if (takes(valued, name)) {
        written.push_back(name);
        if (i + 1 < arg.size()) {
          written.push_back(arg.substr(i + 1));
        } else {
          value_next = true;
        }
        break;
      }
      // Help and version need no place in `flags`, as ParseToolArgs knows them by itself.
      known = name == "--help" || name == "--version" || takes(flags, name);
      written.push_back(name);
    }
    if (!known) {
      // One unknown letter drops what the cluster gave so far, so that "-qx" is refused whole and
      // no part of it takes effect.
      written = {arg};
      value_next = false;
    }
    out.insert(out.end(), written.begin(), written.end());
  }
  return out;
}

}  // namespace

bool SameLetters(std::string_view a, std::string_view b) {
  // The sizes are compared first, as std::equal measures only the first range and would read past
  // the end of a shorter `b`.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts are needed: tolower is undefined for negative values other than EOF, and a
           // plain char may hold one for a byte from 0x80 up.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Sorts the expanded arguments into operand, flags and values, stopping at the first error, which
// it leaves in `wrong` for AnswerToolArgs to report. An option given twice keeps its last value,
// while a second operand is an error.
ToolArgs ParseToolArgs(std::span<const std::string_view> given,
                       std::initializer_list<std::string_view> valued,
                       std::initializer_list<std::string_view> flags) {
  ToolArgs parsed;
  auto takes = [](std::initializer_list<std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  std::vector<std::string_view> args = Expanded(given, valued, flags);
  bool options_end = false;
  for (std::size_t i = 0; i < args.size() && parsed.wrong.empty(); ++i) {
    std::string_view arg = args[i];
    // A lone "-" is too short to be an option, so it becomes the operand, which RunOnInput reads
    // as standard input.
    bool is_option = !options_end && arg.size() > 1 && arg[0] == '-';
    // This is tested before operands, since "/?" does not begin with "-" and would otherwise be
    // taken for an input name. After "--" both spellings are ordinary names.
    if (!options_end && (arg == "--help" || (arg == "/?" &&
                                             platform::CurrentToolOs().TakesSlashQuestion()))) {
      parsed.help = true;
    } else if (!is_option) {
      if (parsed.operand) {
        parsed.wrong = "one input at most, but " + ShownText(*parsed.operand) + " and " +
                       ShownText(arg) + " are given";
      } else {
        parsed.operand = arg;
      }
    } else if (arg == "--") {
      options_end = true;  // what follows is a name, even one that begins with -
    } else if (arg == "--version") {
      parsed.version = true;
    } else if (takes(flags, arg)) {
      parsed.flags.insert(arg);
    } else {
      // Only the first "=" splits: "--output=a=b" gives the value "a=b", and "--output=" an empty
      // one. A flag with a value, such as "--quiet=1", is refused here as unknown.
      std::string_view name = arg.substr(0, arg.find('='));
      if (!takes(valued, name)) {
        parsed.wrong = "unknown option " + ShownText(arg);
      } else if (name.size() < arg.size()) {
        // The next argument is consumed here whatever it begins with, in step with how Expanded
        // passed it through.
        parsed.values[name] = arg.substr(name.size() + 1);
      } else if (++i < args.size()) {
        parsed.values[name] = args[i];
      } else {
        parsed.wrong = std::string(name) + " needs a value";
      }
    }
  }
  return parsed;
}

std::string Cannot(std::string_view verb, std::string_view what, std::string_view why) {
  std::string text = "cannot ";
  text.append(verb).append(" ").append(what).append(": ").append(why);
  return text;
}

void SayTo(std::string_view program, std::string_view message) {
  std::string line(program);
  line += ": ";
  line += message;
  line += '\n';
  WriteError(line);
}

void WriteError(std::string_view text) {
  platform::ToolOs& os = platform::CurrentToolOs();
  platform::Device device = os.DeviceOn(platform::StandardStream::kError);
  // Declared outside the block because `text` is made to view it and is still read by the write
  // below.
  std::string gated;
  if (device != platform::Device::kNone) {
    // The messages escape what they show of the input already: what the
    // gate escapes besides goes unsaid.
    bool escaped = false;
    gated = GatedText(text, device, escaped);
    text = gated;
  }
  platform::WriteAllThrough(text.data(), text.size(), [&](const void* data, std::size_t size) {
    return os.WriteStderr(data, size);
  });
}

// Splits at CR LF so that line ends never reach the gate; a lone CR or LF is left in its line and
// goes through it. `masked` is only ever raised, so the caller must set it to false first.
std::string GatedList(std::string_view list, platform::Device device, bool& masked) {
  std::string out;
  out.reserve(list.size());
  while (!list.empty()) {
    std::size_t end = list.find("\r\n");
    std::string_view line = list.substr(0, end);
    // The call stands before `|| masked`: the other way round, the first masked line would
    // short-circuit the rest, and their bytes would be lost from `out`.
    masked = PassGate(line, device, [&](char c) { out += c; }) || masked;
    if (end == list.npos) break;
    out += "\r\n";
    list.remove_prefix(end + 2);
  }
  return out;
}

std::string GatedText(std::string_view text, platform::Device device, bool& escaped) {
  std::string out;
  out.reserve(text.size());
  auto bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    // A line feed passes, and a CR only when a line feed follows. A lone CR falls through to the
    // tests below.
    if (text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      out += text[i++];
      continue;
    }
    Utf8Char c = DecodeUtf8(bytes + i, text.size() - i);
    // Only one byte is skipped after a failed decode, so that a valid character starting right
    // behind it is still found.
    if (c.kind != Utf8Char::kValid) {
      out += EscapedByte(bytes[i]);
      escaped = true;
      ++i;
      continue;
    }
    // An eight-bit device gets every character beyond ASCII as an escape, even one that no
    // terminal acts on.
    if (TerminalActsOn(c.code) || (device == platform::Device::kEightBit && c.code >= 0x80)) {
      out += EscapedCharacter(c.code);
      escaped = true;
    } else {
      out.append(text.substr(i, c.length));
    }
    i += c.length;
  }
  return out;
}

namespace {
// Indexed by the value of GateNote and matched by position with `kWords` in SayGateNotes: a new
// note needs a larger array, new words in the same place and a higher loop bound.
bool gate_notes[3] = {};
}  // namespace

void NoteGate(GateNote note) { gate_notes[static_cast<int>(note)] = true; }

// Says each noted change once, however often it was noted, and clears it. It belongs after the
// last output, since changes noted later wait for another call.
void SayGateNotes(std::string_view program) {
  static constexpr const char* kWords[] = {
      "bytes that the terminal would act on are shown as ?; redirect standard output to a "
      "file for every byte as it is",
      "control bytes are shown as the glyphs an MS-DOS screen shows for them, a NUL as a "
      "space; redirect standard output to a file for the bytes themselves",
      "characters that the terminal would act on are written as escapes (\\x1b, \\u009b); "
      "redirect standard output to a file for the text as it is",
  };
  for (int note = 0; note < 3; ++note) {
    if (gate_notes[note]) SayTo(program, kWords[note]);
    gate_notes[note] = false;
  }
}

// Returns the position of the given value in `choices`, ignoring letter case. An absent option
// gives 0, so the first choice is the default. A value that matches nothing also gives 0 but sets
// `wrong`, so this must run before AnswerToolArgs; an earlier error is kept.
std::size_t TakeChoice(ToolArgs& args, std::string_view option,
                       std::initializer_list<std::string_view> choices) {
  auto given = args.values.find(option);
  if (given == args.values.end()) return 0;
  auto found = std::find_if(choices.begin(), choices.end(), [&](std::string_view choice) {
    return SameLetters(choice, given->second);
  });
  if (found != choices.end()) return static_cast<std::size_t>(found - choices.begin());
  if (args.wrong.empty()) {
    args.wrong = std::string(option) + " takes " + JoinWords(choices, " or ") + ", not " +
                 ShownText(given->second);
  }
  return 0;
}

// An empty result tells the caller to go on; a number is the exit status to end with. Errors come
// first, so "--help --bogus" prints the usage to standard error and gives 2 instead of the help.
std::optional<int> AnswerToolArgs(const ToolArgs& args, std::string_view program,
                                  std::string_view usage, std::string_view help) {
  if (!args.wrong.empty()) {
    std::string said = std::string(program) + ": " + args.wrong + "\n" + std::string(usage);
    WriteError(said);
    return 2;
  }
  if (args.help) {
    return WriteOutOrSay(program, std::string(usage) + "\n" + std::string(help)) ? 0 : 2;
  }
  if (args.version) {
    return WriteOutOrSay(program, std::string(program) + " " BBSLIST_VERSION "\n") ? 0 : 2;
  }
  return std::nullopt;
}

// Repeats the read because a pipe or terminal may hand over less than was asked. With `size` 512
// and 300 bytes left, it gets 300, then 0, and returns 300 without an error: a short count alone
// means the end of input. On an error the count still tells how many bytes arrived.
platform::IoResult ReadFull(platform::FileHandle file, void* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    platform::IoResult part =
        platform::CurrentToolOs().Read(file, static_cast<char*>(buffer) + got, size - got);
    if (!part.error.ok()) return {got, part.error};
    if (part.bytes == 0) break;
    got += part.bytes;
  }
  return {got, {}};
}

bool WriteOutOrSay(std::string_view program, std::string_view text, Output form) {
  platform::ToolOs& os = platform::CurrentToolOs();
  platform::Device device = os.DeviceOn(platform::StandardStream::kOutput);
  std::string gated;
  if (device != platform::Device::kNone) {
    bool changed = false;
    gated = form == Output::kBytes ? GatedList(text, device, changed)
                                   : GatedText(text, device, changed);
    // Only noted here, so that the notice does not land in the middle of the output; SayGateNotes
    // prints it later.
    if (changed) {
      NoteGate(form == Output::kBytes ? GateNote::kBytesMasked : GateNote::kTextEscaped);
    }
    text = gated;
  }
  platform::WriteOutcome outcome =
      form == Output::kBytes
          ? platform::WriteAllToStdout(os, text.data(), text.size())
          : platform::WriteAllThrough(text.data(), text.size(), [&](const void* data,
                                                                    std::size_t size) {
              return os.WriteStdoutText(data, size);
            });
  if (outcome.ok()) return true;
  SayTo(program, Cannot("write", "standard output", platform::ErrorText(outcome)));
  return false;
}

int RunOnInput(std::string_view program, std::string_view name, std::string_view stdin_name,
               int open_failure,
               const std::function<int(platform::FileHandle, std::string_view)>& work,
               const InputSayer& say_given) {
  platform::ToolOs& os = platform::CurrentToolOs();
  InputSayer say = say_given ? say_given : [&](InputNote, std::string_view words) {
    SayTo(program, words);
  };
  if (name == "-") {
    if (os.IsTerminal(platform::StandardStream::kInput)) {
      say(InputNote::kFromTerminal,
          std::string("reading standard input from the terminal: type it, then end it with ") +
              os.EndOfInputKeys());
    }
    // Standard input is not closed here, unlike a file this function opened itself.
    return work(os.StandardInput(), stdin_name);
  }
  // A string_view need not end in a NUL, which the system call's C string requires.
  std::string path(name);
  platform::OpenResult file = os.OpenForReading(path.c_str());
  if (!file.error.ok()) {
    std::string why = platform::ErrorText(file.error);
    std::vector<std::string> variants = os.CaseVariants(path.c_str());
    // With one variant or none, the system's own reason stands.
    if (platform::ExitCodeFor(file.error, platform::Transfer::kRead) == 2 &&
        variants.size() > 1) {
      // The converter takes a name in another letter case only when one
      // file has it; here several do.
      for (std::string& variant : variants) variant = ShownName(variant);
      why = "no file has that name, and " + JoinWords(variants, " and ") +
            (variants.size() == 2 ? " both" : " all") +
            " match it in other letter cases; name the one you mean";
    }
    say(InputNote::kCannotOpen, Cannot("open", ShownName(path), why));
    return open_failure;
  }
  int status = work(file.file, name);
  os.Close(file.file);
  return status;
}

// `words` must be complete before the work starts, newline included, as OutOfMemoryLine makes it.
// It is written straight to the system because SayTo and WriteError build strings, which could run
// out of memory again inside the handler.
int WithinMemory(const std::string& words, int status, const std::function<int()>& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    platform::CurrentToolOs().WriteStderr(words.data(), words.size());
    return status;
  }
}

std::string OutOfMemoryLine(std::string_view program) {
  return std::string(program) + ": " +
         Cannot("take", "the memory the work needs", "out of memory") + "\n";
}
