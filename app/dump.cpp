#include "app/dump.h"

#include <cstdint>
#include <optional>
#include <string>

#include "common/console.h"
#include "list/list_entry.h"
#include "list/record_text.h"
#include "list/record_writer.h"
#include "platform/os.h"

namespace {

constexpr char kUsage[] = "usage: bbslist-dump [--format dat|json] [FILE]\n";
constexpr char kHelp[] =
    "Writes the records of a BBSLIST.INF record file as text.\n"
    "\n"
    "  --format dat   each record as its eight lines, each ended by CR LF:\n"
    "                 the list the converter reads (the default)\n"
    "  --format json  one JSON array, one object per record, in UTF-8\n"
    "  --help         this text\n"
    "  --version      the version\n"
    "\n"
    "FILE is BBSLIST.INF in the current folder unless given; - reads\n"
    "standard input.\n";

// Output is gathered into pieces of about this size before it goes out.
constexpr std::size_t kOutputPiece = 64 * 1024;

enum class Format { kDat, kJson };

struct Options {
  Format format = Format::kDat;
  std::optional<std::string_view> file;
  bool help = false;
  bool version = false;
};

void Say(std::string_view message) {
  std::string line = "bbslist-dump: ";
  line += message;
  line += '\n';
  platform::CurrentOs().WriteStderr(line.data(), line.size());
}

// Returns the options, or nothing when the arguments are wrong.
std::optional<Options> ParseArguments(std::span<const std::string_view> args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::optional<std::string_view> format;
    if (arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--format") {
      if (++i == args.size()) return std::nullopt;
      format = args[i];
    } else if (arg.starts_with("--format=")) {
      format = arg.substr(9);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return std::nullopt;
    } else if (options.file) {
      return std::nullopt;
    } else {
      options.file = arg;
    }
    if (format == "dat") {
      options.format = Format::kDat;
    } else if (format == "json") {
      options.format = Format::kJson;
    } else if (format) {
      return std::nullopt;
    }
  }
  return options;
}

// Reads until `size` bytes are in or the input ends; returns how many came.
platform::IoResult ReadFull(platform::FileHandle file, void* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    platform::IoResult part =
        platform::CurrentOs().Read(file, static_cast<char*>(buffer) + got, size - got);
    if (!part.error.ok()) return {got, part.error};
    if (part.bytes == 0) break;
    got += part.bytes;
  }
  return {got, {}};
}

const char* Describe(FieldFault fault) {
  switch (fault) {
    case FieldFault::kHoldsCr: return "a CR";
    case FieldFault::kHoldsEndMark: return "a Ctrl-Z";
    default: return "";
  }
}

class Dump {
 public:
  Dump(std::string_view name, Format format) : name_(name), format_(format) {}

  // Writes every whole record of `file`; returns the exit status.
  int Run(platform::FileHandle file) {
    if (format_ == Format::kJson) out_ += '[';
    for (;;) {
      ListEntry entry;
      platform::IoResult got = ReadFull(file, &entry, sizeof entry);
      if (!got.error.ok()) {
        Fault("cannot read record " + std::to_string(records_ + 1) + ": " +
              platform::ErrorText(got.error));
        break;
      }
      if (got.bytes == 0) break;
      if (got.bytes < sizeof entry) {
        Fault(std::to_string(got.bytes) + " bytes left over after record " +
              std::to_string(records_) + ": the size is not a multiple of 512");
        break;
      }
      ++records_;
      Check(entry);
      Append(entry);
      if (out_.size() >= kOutputPiece && !WriteOut()) return 1;
    }
    if (format_ == Format::kJson) out_ += records_ > 0 ? "\n]\n" : "]\n";
    if (!WriteOut()) return 1;
    return faulty_ ? 1 : 0;
  }

 private:
  void Fault(const std::string& what) {
    Say(std::string(name_) + ": " + what);
    faulty_ = true;
  }

  void Check(const ListEntry& entry) {
    std::string record = "record " + std::to_string(records_) + ": ";
    for (const TextField& field : TextFieldsOf(entry)) {
      FieldFault fault = FaultOf(field);
      if (fault == FieldFault::kTooLong) {
        std::string capacity = std::to_string(field.capacity);
        Fault(record + field.label + " length " + std::to_string(field.length) +
              " is above its capacity " + capacity + "; cut to " + capacity);
      } else if (fault != FieldFault::kNone && format_ == Format::kDat) {
        Fault(record + field.label + " holds " + Describe(fault) +
              ", which a list cannot hold; written unchanged");
      }
    }
  }

  void Append(const ListEntry& entry) {
    if (format_ == Format::kDat) {
      AppendAsList(entry, out_);
      return;
    }
    out_ += records_ > 1 ? ",\n  " : "\n  ";
    AppendAsJson(entry, out_);
  }

  bool WriteOut() {
    ConsoleFault fault = ConsoleWriteNow(out_);
    out_.clear();
    if (fault.ok()) return true;
    Say("cannot write standard output: " +
        (fault.stored_nothing ? std::string("nothing was stored")
                              : platform::ErrorText(fault.error)));
    return false;
  }

  std::string_view name_;
  Format format_;
  std::string out_;
  std::uint64_t records_ = 0;
  bool faulty_ = false;
};

}  // namespace

int RunDump(std::span<const std::string_view> args) {
  std::optional<Options> options = ParseArguments(args);
  platform::Os& os = platform::CurrentOs();
  if (!options) {
    os.WriteStderr(kUsage, sizeof kUsage - 1);
    return 2;
  }
  if (options->help) {
    ConsoleWriteNow(std::string(kUsage) + "\n" + kHelp);
    return 0;
  }
  if (options->version) {
    ConsoleWriteNow("bbslist-dump " BBSLIST_VERSION "\n");
    return 0;
  }

  std::string_view name = options->file.value_or(kRecordFileName);
  if (name == "-") {
    return Dump("standard input", options->format).Run(os.StandardInput());
  }
  std::string path(name);
  platform::OpenResult file = os.OpenForReading(path.c_str());
  if (!file.error.ok()) {
    Say("cannot open " + path + ": " + platform::ErrorText(file.error));
    return 1;
  }
  int status = Dump(name, options->format).Run(file.file);
  os.Close(file.file);
  return status;
}
