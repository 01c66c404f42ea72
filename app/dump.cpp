#include "app/dump.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/tool.h"
#include "charset/cp437.h"
#include "charset/shown_text.h"
#include "charset/utf8.h"
#include "companions/messages.h"
#include "companions/record_text.h"
#include "convert/record_writer.h"
#include "list/list_bytes.h"
#include "list/list_entry.h"
#include "platform/error_text.h"
#include "platform/tool_os.h"

namespace {

constexpr char kUsage[] =
    "usage: bbslist-dump [--format dat|json|csv] [--separator ,|;] [FILE]\n"
    "       bbslist-dump --fields | --decode [FILE]\n";
constexpr char kHelp[] =
    "Writes the records of a BBSLIST.INF record file as text.\n"
    "\n"
    "  --format dat   each record as its eight lines, each ended by CR LF:\n"
    "                 the list the converter reads (the default)\n"
    "  --format json  one JSON array, one object per record, in UTF-8\n"
    "  --format csv   a row of field names, then one row per record, in UTF-8\n"
    "                 with a byte order mark, as spreadsheets read it\n"
    "  --separator ;  semicolons between the cells of the CSV, as spreadsheets\n"
    "                 set up for a decimal comma expect (commas otherwise)\n"
    "  --fields       the names and capacities of the fields, as JSON\n"
    "  --decode       FILE's bytes, whatever they are, decoded from code\n"
    "                 page 437 into UTF-8, as an MS-DOS screen shows them\n"
    "  -h, --help     this text\n"
    "  -V, --version  the version\n"
    "\n"
    "FILE is BBSLIST.INF in the current folder unless given; - reads\n"
    "standard input.\n";

// Output is gathered into pieces of about this size before it goes out.
constexpr std::size_t kOutputPiece = 64 * 1024;
// Faults beyond this many are counted, not shown: a file that is not a
// record file at all should not bury the first messages.
constexpr std::uint64_t kShownFaults = 100;

// In the order of --format's choices.
enum class Format { kDat, kJson, kCsv };

constexpr char kProgram[] = "bbslist-dump";

void Say(std::string_view message) { SayTo(kProgram, message); }

const char* Describe(FieldFault fault) {
  switch (fault) {
    case FieldFault::kHoldsCr: return "a CR";
    case FieldFault::kHoldsEndMark: return "a Ctrl-Z";
    default: return "";
  }
}

class Dump {
 public:
  Dump(std::string_view name, Format format, char separator)
      : name_(name), format_(format), separator_(separator) {}

  // Writes every whole record of `file`; returns the exit status.
  int Run(platform::FileHandle file) {
    if (format_ == Format::kJson) array_.Begin(out_);
    // A byte order mark tells spreadsheets that the CSV is UTF-8.
    if (format_ == Format::kCsv) {
      out_ += "\xEF\xBB\xBF";
      AppendCsvHeader(out_, separator_);
    }
    for (;;) {
      ListEntry entry;
      platform::IoResult got = ReadFull(file, &entry, sizeof entry);
      if (!got.error.ok()) {
        Fault(Cannot("read", "record " + std::to_string(records_ + 1),
                     platform::ErrorText(got.error)));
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
    if (format_ == Format::kJson) array_.End(out_);
    bool written = WriteOut();
    SumUpFaults();
    if (!written) return 1;
    return faults_ > 0 ? 1 : 0;
  }

 private:
  void Fault(const std::string& what) {
    if (++faults_ <= kShownFaults) Say(ShownName(name_) + ": " + what);
  }

  void SumUpFaults() {
    std::string name = ShownName(name_);
    if (faults_ > kShownFaults) {
      Say(name + ": " + MoreNotShown(faults_ - kShownFaults, "faults"));
    }
    if (leaving_out_ > kShownFaults) {
      Say(name + ": " + MoreNotShown(leaving_out_ - kShownFaults,
                                     "records that hold what the form cannot carry"));
    }
    if (broken_records_ * 2 > records_) {
      Say(name + ": " + std::to_string(broken_records_) + " of its " + std::to_string(records_) +
          " records are broken: it does not look like a record file");
    }
  }

  void Check(const ListEntry& entry) {
    std::uint64_t before = faults_;
    CheckFields(entry);
    if (faults_ > before) {
      ++broken_records_;
    } else {
      SayWhatTheFormLeavesOut(entry);
    }
  }

  // Says what of a sound record the form written cannot carry, so that
  // the record made of it again differs: bytes behind a text, the Value
  // (but in JSON) and the spare bytes.
  void SayWhatTheFormLeavesOut(const ListEntry& entry) {
    BeyondTheTexts beyond = BeyondTheTextsOf(entry);
    if (format_ == Format::kJson) beyond.value = 0;
    if (!beyond.any()) return;
    if (++leaving_out_ > kShownFaults) return;
    std::vector<std::string> parts;
    if (!beyond.behind.empty()) {
      std::string fields;
      for (std::size_t i = 0; i < beyond.behind.size(); ++i) {
        fields += i == 0 ? "" : i + 1 == beyond.behind.size() ? " and " : ", ";
        fields += beyond.behind[i];
      }
      parts.push_back(std::string("bytes behind the text of ") + fields);
    }
    if (beyond.value != 0) parts.push_back("a Value of " + std::to_string(beyond.value));
    if (beyond.spare) parts.push_back("spare bytes that are not zero");
    std::string what;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      what += i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ";
      what += parts[i];
    }
    const char* form = format_ == Format::kDat ? "a list" : format_ == Format::kJson ? "the JSON"
                                                                                     : "the CSV";
    Say(ShownName(name_) + ": record " + std::to_string(records_) + " holds " + what +
        ", which " + form + " cannot carry: the record made of it again holds zeros there");
  }

  void CheckFields(const ListEntry& entry) {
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
      bool holds_lf = TextOf(field).find(static_cast<char>(kLf)) != std::string_view::npos;
      if (format_ == Format::kCsv && holds_lf && !lf_told_) {
        // The record is sound: the converter makes it of a lone LF in a line.
        lf_told_ = true;
        Say(ShownText(name_) + ": " + record + field.label +
            " holds an LF, which the CSV shows as \xe2\x97\x99, as an MS-DOS screen does; "
            "bbslist-import refuses that glyph, since its byte would split the line when the "
            "list is read as text again: --format json keeps such a record (said once)");
      }
    }
  }

  void Append(const ListEntry& entry) {
    if (format_ == Format::kDat) {
      AppendAsList(entry, out_);
      return;
    }
    if (format_ == Format::kCsv) {
      AppendAsCsv(entry, out_, separator_);
      return;
    }
    array_.Add(EntryAsJson(entry), out_);
  }

  bool WriteOut() {
    bool written =
        WriteOutOrSay(kProgram, out_, format_ == Format::kDat ? Output::kBytes : Output::kText);
    out_.clear();
    return written;
  }

  std::string_view name_;
  Format format_;
  char separator_;
  JsonArrayLines array_;
  std::string out_;
  std::uint64_t records_ = 0;
  std::uint64_t faults_ = 0;
  std::uint64_t broken_records_ = 0;
  bool lf_told_ = false;
  std::uint64_t leaving_out_ = 0;  // records that hold what the form cannot carry
};

// Decodes bytes from code page 437 into UTF-8, piece by piece. For a
// person on a device (`glyphs`), a control byte is the glyph an MS-DOS
// screen shows for it and a NUL a space, as on that screen, and only CR LF
// is a line end, as the converter reads one.
class Cp437Decoder {
 public:
  explicit Cp437Decoder(bool glyphs) : glyphs_(glyphs) {}

  void Add(std::string_view in, std::string& out) {
    for (char c : in) {
      auto byte = static_cast<std::uint8_t>(c);
      if (!glyphs_) {
        AppendCp437AsUtf8(byte, out);
        continue;
      }
      if (std::exchange(cr_, false)) {
        if (byte == kLf) {
          out += "\r\n";
          continue;
        }
        Glyph(kCr, out);
      }
      if (byte == kCr) {
        cr_ = true;
      } else if (byte < 0x20 || byte == 0x7F) {
        Glyph(byte, out);
      } else {
        AppendCp437AsUtf8(byte, out);
      }
    }
  }

  // Ends the bytes: a CR at the very end is no line end.
  void Finish(std::string& out) {
    if (std::exchange(cr_, false)) Glyph(kCr, out);
  }

 private:
  static void Glyph(std::uint8_t byte, std::string& out) {
    AppendUtf8(byte == 0 ? U' ' : Cp437GlyphOf(byte), out);
    NoteGate(GateNote::kGlyphsShown);
  }

  bool glyphs_;
  bool cr_ = false;  // the last byte was a CR, not yet shown
};

// Writes the bytes of `file` decoded from code page 437; returns the status.
int Decode(platform::FileHandle file, std::string_view name) {
  std::string in(kOutputPiece, '\0'), out;
  Cp437Decoder decoder(platform::CurrentToolOs().DeviceOn(platform::StandardStream::kOutput) !=
                       platform::Device::kNone);
  for (;;) {
    platform::IoResult got = ReadFull(file, in.data(), in.size());
    decoder.Add(std::string_view(in.data(), got.bytes), out);
    if (got.bytes < in.size()) decoder.Finish(out);
    bool written = WriteOutOrSay(kProgram, out);
    out.clear();
    if (!written) return 1;
    if (!got.error.ok()) {
      Say(ShownName(name) + ": cannot read: " + platform::ErrorText(got.error));
      return 1;
    }
    if (got.bytes < in.size()) return 0;
  }
}

}  // namespace

int RunDump(std::span<const std::string_view> args) {
  ToolArgs options =
      ParseToolArgs(args, {"--format", "--separator"}, {"--fields", "--decode"});
  auto format = static_cast<Format>(TakeChoice(options, "--format", {"dat", "json", "csv"}));
  char separator =
      TakeChoice(options, "--separator", {",", ";", "comma", "semicolon"}) % 2 == 0 ? ',' : ';';
  if (options.values.contains("--separator") && format != Format::kCsv && options.wrong.empty()) {
    options.wrong = "--separator is for --format csv";
  }
  if (auto answered = AnswerToolArgs(options, kProgram, kUsage, kHelp)) return *answered;

  if (options.flags.contains("--fields")) {
    std::string fields;
    AppendFieldsAsJson(fields);
    return WriteOutOrSay(kProgram, fields) ? 0 : 1;
  }
  bool decode = options.flags.contains("--decode");
  int status = WithinMemory(OutOfMemoryLine(kProgram), 1, [&] {
    return RunOnInput(kProgram, options.operand.value_or(kRecordFileName), "standard input",
                      1, [&](platform::FileHandle file, std::string_view name) {
                        return decode ? Decode(file, name)
                                      : Dump(name, format, separator).Run(file);
                      });
  });
  SayGateNotes(kProgram);
  return status;
}
