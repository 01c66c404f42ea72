#include "companions/text_import.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "charset/utf8.h"
#include "companions/blank_line_shape.h"
#include "companions/list_builder.h"
#include "companions/messages.h"
#include "companions/text_decoding.h"
#include "companions/text_places.h"
#include "list/list_bytes.h"
#include "list/list_entry.h"

namespace {

// The lines of a text import, made into entries of eight lines or of a
// paragraph each.
class TextLines {
 public:
  TextLines(ListBuilder& builder, const DecodedText& decoded, const TextImport& how)
      : builder_(builder), decoded_(decoded), how_(how) {}

  // Whether the lines can be read as asked: paragraphs would split entries
  // of eight lines at their empty fields.
  bool Readable() {
    if (!how_.paragraphs || Shape().shape() != BlankLineShape::kBetweenEntries) {
      return true;
    }
    const BlankLines& blank_lines_ = Shape();
    std::uint64_t line = blank_lines_.empty_field_line();
    ImportMessage message;
    message.error = true;
    message.kind = ImportKind::kBlankBetween;
    message.options = {"--blank-between"};
    std::string shape = "the list is entries of eight lines with blank lines between them";
    if (line != 0) {
      message.at = {line, 1};
      message.entry = blank_lines_.empty_field_entry();
      message.text = "line " + std::to_string(line) + " is blank inside " +
                     EntryPlace(message.entry) + ", where " + shape +
                     ", and is its empty field: a blank line ending each entry would split "
                     "it; import the list with --blank-between";
    } else {
      message.at = {blank_lines_.ninth_line(), 1};
      message.text = shape + ", which paragraphs of at most eight lines are not (line " +
                     std::to_string(blank_lines_.ninth_line()) +
                     " would be the ninth of one): import it with --blank-between";
    }
    builder_.Tell(std::move(message));
    return false;
  }

  // Takes line `number`; false when the import cannot go on.
  bool Take(std::string_view line, std::uint64_t number, bool cr_run) {
    if (cr_run && !cr_run_told_) TellCrRun(line, number);
    bool blank = IsBlankLine(line);
    no_text_ = no_text_ && blank;
    const std::uint64_t blank_before = std::exchange(blank_name_, 0);
    if (blank_before != 0 && !shift_told_ && !blank) TellBlankLineGroups(blank_before);
    switch (BeforeTheField(line, number, blank)) {
      case Line::kField: break;
      case Line::kTaken: return true;
      case Line::kStop: return false;
    }
    if (field_ == 0 && !BeginEntry(line, number, blank)) return false;
    Add(line, number);
    return true;
  }

  void Finish() {
    if (entries_ == 0) {
      builder_.TellWarning(ImportKind::kEmptyInput, {1, 1},
                           "the input is empty, and so is the list: " + EmptyListWords());
    } else if (how_.paragraphs) {
      EndParagraph(entry_line_);
    } else if (field_ > 0 && field_ < kTextFields && !builder_.failed()) {
      ImportMessage message;
      message.kind = ImportKind::kShortLast;
      message.at = {entry_line_, 1};
      message.entry = entries_;
      message.text = "the last entry, " + std::to_string(entries_) + ", has only " +
                     std::to_string(field_) + " of its 8 lines, so the fields from line" +
                     std::to_string(field_ + 1) + " on stay empty";
      builder_.Tell(std::move(message));
    }
  }

  bool no_text() const { return no_text_; }
  std::size_t entries() const { return entries_; }

 private:
  // A blank line that ends a paragraph, and the lines of the paragraph
  // before it, which may be one entry with an empty field between them.
  struct Gap {
    std::uint64_t line = 0;    // the first blank line
    std::size_t blanks = 0;    // blank lines in a row
    std::size_t before = 0;    // lines of the paragraph before them
    std::size_t entry = 0;     // the entry that paragraph made
  };

  // What a line is, by where it stands: the next field, taken already (a
  // blank line that ends a paragraph or stands between entries), or one
  // that stops the import.
  enum class Line { kField, kTaken, kStop };

  // Where the line at `number` stands, as the entries are read: it may end
  // a paragraph or an entry, stand between two, or be one line too many.
  Line BeforeTheField(std::string_view line, std::uint64_t number, bool blank) {
    if (how_.paragraphs) {
      if (blank) {
        EndParagraph(number);
        return Line::kTaken;
      }
      if (field_ == kTextFields) {
        TellNinthLine(number, "a blank line ends it");
        return Line::kStop;
      }
    } else if (how_.blank_between) {
      // The fields a last entry lacks are empty all the same.
      if (AfterTheText(line)) return Line::kTaken;
      if (field_ == kTextFields) {
        if (!blank) {
          TellNinthLine(number, "with --blank-between a blank line follows it");
          return Line::kStop;
        }
        field_ = 0;
        return Line::kTaken;
      }
      if (field_ == 0 && blank) return Line::kTaken;  // between the entries
    } else if (field_ == kTextFields) {
      field_ = 0;
    }
    return Line::kField;
  }

  // Begins an entry at line `number`; false when it is one past the 512
  // that the converter reads, and more were not asked for.
  bool BeginEntry(std::string_view line, std::uint64_t number, bool blank) {
    entry_line_ = number;
    if (++entries_ > kTableSlots && !how_.any_count) {
      builder_.TellError(ImportKind::kTooMany, {number, 1},
                         "this line starts " + EntryPlace(kTableSlots + 1) + ", and " +
                             ListLimit() +
                             (AfterTheText(line)
                                  ? "; the lines from here to the end are blank: delete them"
                                  : ""));
      return false;
    }
    blank_name_ = !how_.paragraphs && !how_.blank_between && blank ? number : 0;
    if (how_.paragraphs && blank_run_ > 0) {
      gap_ = {blank_at_, blank_run_, lines_before_gap_, entries_ - 1};
    }
    blank_run_ = 0;
    return true;
  }

  // The error for a ninth line of an entry at line `number`; `why` says
  // what should have ended the entry.
  void TellNinthLine(std::uint64_t number, const char* why) {
    builder_.TellError(ImportKind::kNinthLine, {number, 1},
                       "entry " + std::to_string(entries_) +
                           " has a ninth line here: an entry holds 8, and " + why);
  }

  // The warning, once, for a line ended by CRs doubled in front of an LF.
  void TellCrRun(std::string_view line, std::uint64_t number) {
    cr_run_told_ = true;
    Utf8Columns columns(line);
    builder_.TellWarning(ImportKind::kCrRun,
                         {number, decoded_.characters ? columns.At(line.size()) : line.size() + 1},
                         "the line ends in CRs doubled in front of an LF, as a list with CR LF "
                         "line ends that was converted once more has them: each such end is "
                         "taken as one line end (reported once)");
  }

  // The warning, once, for the blank line at `blank_before` that began an
  // entry, with text behind it: blank lines between the entries.
  void TellBlankLineGroups(std::uint64_t blank_before) {
    shift_told_ = true;
    ImportMessage message;
    message.kind = ImportKind::kBlankLineGroups;
    message.at = {blank_before, 1};
    message.entry = entries_;
    const BlankLines& blank_lines = Shape();
    if (const char* option = BlankLineOption(blank_lines.shape())) message.options = {option};
    message.text = DescribeBlankName(blank_before, entries_, blank_lines, "import it with ");
    builder_.Tell(std::move(message));
  }

  void Add(std::string_view line, std::uint64_t number) {
    Utf8Columns columns(line);
    bool characters = decoded_.characters;
    auto locate = [&](std::size_t offset) {
      return InputPosition{number, characters ? columns.At(offset) : offset + 1};
    };
    if (decoded_.cp437) {
      builder_.AddCp437Text(line, entries_, field_, locate);
    } else {
      builder_.AddText(line, entries_, field_, locate);
    }
    ++field_;
  }

  // Ends a paragraph at the blank line `number`, or at the end of the text:
  // the fields that no line reached are empty.
  void EndParagraph(std::uint64_t number) {
    if (field_ == 0) {
      blank_run_ += blank_run_ > 0;
      return;
    }
    std::size_t lines = field_;
    while (field_ < kTextFields) Add("", number);
    field_ = 0;
    if (gap_.blanks == 1 && !gap_told_ && gap_.before + 1 + lines <= kTextFields) {
      gap_told_ = true;
      ImportMessage message;
      message.kind = ImportKind::kParagraphGap;
      message.at = {gap_.line, 1};
      message.entry = gap_.entry;
      message.text =
          "line " + std::to_string(gap_.line) + " is blank, and ends entry " +
          std::to_string(gap_.entry) + " of " + std::to_string(gap_.before) +
          " lines; entry " + std::to_string(gap_.entry + 1) + ", of the " +
          std::to_string(lines) + " lines after it, would fit in the same entry with it: if " +
          "it stands for an empty field, the two are one entry, which paragraphs cannot " +
          "hold; write each entry as its eight lines, empty ones too, with blank lines " +
          "between the entries, and import it with --blank-between (reported once)";
      builder_.Tell(std::move(message));
    }
    gap_ = {};
    lines_before_gap_ = lines;
    blank_at_ = number;
    blank_run_ = 1;
  }

  ListBuilder& builder_;
  const DecodedText& decoded_;
  const TextImport& how_;
  // Where the blank lines of all the lines stand: read the first time it
  // is needed, since most imports never ask.
  const BlankLines& Shape() {
    if (!shape_) {
      shape_.emplace();
      ForEachLine(decoded_.text, [&](std::string_view line, std::uint64_t number, bool) {
        shape_->Line(number, IsBlankLine(line));
        return true;
      });
    }
    return *shape_;
  }
  std::optional<BlankLines> shape_;

  // Whether `line` comes after the last text, with nothing but blank lines
  // from it to the end.
  bool AfterTheText(std::string_view line) const {
    std::size_t last = decoded_.text.find_last_not_of(" \t\r\n");
    return last == std::string_view::npos ||
           static_cast<std::size_t>(line.data() - decoded_.text.data()) > last;
  }
  std::size_t entries_ = 0;       // entries begun
  std::size_t field_ = 0;         // the next field of the last of them
  std::uint64_t entry_line_ = 1;  // the line it began on
  // A blank line that starts an entry, straight followed by text: blank
  // lines between the entries, which shift every line after them. An entry
  // of nothing but blank lines is left alone.
  std::uint64_t blank_name_ = 0;
  bool shift_told_ = false;
  bool cr_run_told_ = false;
  bool no_text_ = true;
  // In paragraphs: the blank lines since the last paragraph ended.
  std::uint64_t blank_at_ = 0;
  std::size_t blank_run_ = 0;
  std::size_t lines_before_gap_ = 0;
  Gap gap_;
  bool gap_told_ = false;
};

}  // namespace

ImportResult ImportText(std::string_view input, const TextImport& how) {
  ListBuilder builder(how.substitute, how.own);
  DecodedText decoded;
  if (!DecodeText(input, how.encoding, builder, decoded)) return builder.Finish();
  std::string_view text = decoded.text;
  TextLines lines(builder, decoded, how);
  if (lines.Readable()) {
    ForEachLine(text, [&](std::string_view line, std::uint64_t number, bool cr_run) {
      return lines.Take(line, number, cr_run);
    });
  }
  if (!builder.failed()) lines.Finish();
  ImportResult result = builder.Finish();
  result.no_text = lines.no_text();
  result.entries = lines.entries();
  return result;
}
