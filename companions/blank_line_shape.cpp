/*
 * Turns what Line() recorded into one verdict, and gives each verdict its fixed word.
 */
#include "companions/blank_line_shape.h"

#include "list/list_entry.h"

BlankLineShape BlankLines::shape() const {
  bool between = not_between_line_ == 0 && separated_;
  bool paragraphs = ninth_line_ == 0;
  // Where both readings fit, an empty field decides: read as paragraphs, its blank line would
  // split the entry.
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
