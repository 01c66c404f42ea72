#include "companions/blank_line_shape.h"

#include "list/list_entry.h"

void BlankLines::Line(std::uint64_t number, bool blank) {
  in_paragraph_ = blank ? 0 : in_paragraph_ + 1;
  if (in_paragraph_ == kTextFields + 1 && ninth_line_ == 0) ninth_line_ = number;

  if (not_between_line_ != 0) return;
  if (in_entry_ == kTextFields) {
    if (!blank) {
      not_between_line_ = number;
      return;
    }
    in_entry_ = 0;
    behind_eighth_ = true;
    return;
  }
  if (in_entry_ == 0) {
    if (blank) return;  // before the first entry, or between two
    separated_ = separated_ || behind_eighth_;
    behind_eighth_ = false;
    pending_empty_line_ = 0;
    ++entries_;
  } else if (blank && pending_empty_line_ == 0) {
    pending_empty_line_ = number;
  }
  // A blank line inside an entry tells of an empty field once the entry
  // has its eight lines: in a last entry cut short, it may as well end a
  // paragraph.
  if (++in_entry_ == kTextFields && pending_empty_line_ != 0) {
    if (empty_field_line_ == 0) {
      empty_field_line_ = pending_empty_line_;
      empty_field_entry_ = entries_;
    }
    pending_empty_line_ = 0;
  }
}

BlankLineShape BlankLines::shape() const {
  bool between = not_between_line_ == 0 && separated_;
  bool paragraphs = ninth_line_ == 0;
  if (between && (empty_field_line_ != 0 || !paragraphs)) return BlankLineShape::kBetweenEntries;
  return paragraphs ? BlankLineShape::kParagraphs : BlankLineShape::kNeither;
}

const char* BlankLineShapeName(BlankLineShape shape) {
  switch (shape) {
    case BlankLineShape::kBetweenEntries: return "blank-between";
    case BlankLineShape::kParagraphs: return "paragraphs";
    case BlankLineShape::kNeither: break;
  }
  return "neither";
}
