/*
 * Turns byte offsets into line and column numbers. PositionIn counts from the start of the text on
 * each call, while TextPlaces keeps state between calls: At has LineOf find the line, remembers it
 * as the next starting point, and then works out the column from the line's start.
 */
#include "companions/text_places.h"

#include <algorithm>

InputPosition PositionIn(std::string_view text, std::size_t offset, bool bytes) {
  InputPosition at{1, 1};
  offset = std::min(offset, text.size());
  for (std::size_t i = 0; i < offset;) {
    if (text[i] == '\r') {
      std::size_t lf;
      if (CrRunBeforeLf(text, i, lf)) {
        if (offset <= lf) break;  // in the line end
        i = lf + 1;
        ++at.line;
      } else {
        std::size_t ends = std::min(lf == text.npos ? text.size() : lf, offset) - i;
        at.line += ends;
        i += ends;
      }
      at.column = 1;
      continue;
    }
    if (text[i] == '\n') {
      ++at.line;
      at.column = 1;
    } else if (bytes || (static_cast<std::uint8_t>(text[i]) & 0xC0) != 0x80) {
      ++at.column;
    }
    ++i;
  }
  return at;
}

TextPlaces::TextPlaces(std::string_view text, bool characters)
    : text_(text), characters_(characters) {
  marks_.push_back({0, 1});
}

TextPlaces::LineStart TextPlaces::LineOf(std::size_t offset, bool& column_one) {
  constexpr std::size_t kMarkBytes = 64 << 10;
  column_one = false;
  LineStart at = last_;
  if (at.offset <= offset && offset <= last_end_) return at;  // the line asked for last
  if (at.offset > offset) {
    // The constructor's mark at offset 0 means that a mark at or before the offset is always
    // found.
    auto after = std::upper_bound(marks_.begin(), marks_.end(), offset,
                                  [](std::size_t o, const LineStart& m) { return o < m.offset; });
    at = *(after - 1);
  }
  for (;;) {
    // Only a start well past the last mark is added, so rescanning old text adds no duplicates and
    // the marks stay sorted for the search.
    if (at.offset >= marks_.back().offset + kMarkBytes) marks_.push_back(at);
    std::size_t end = std::min(text_.find_first_of("\r\n", at.offset), text_.size());
    if (offset <= end || end == text_.size()) {
      line_end_ = end;
      return at;
    }
    std::size_t next = end + 1;
    if (text_[end] == '\r') {
      std::size_t run_end = std::min(text_.find_first_not_of('\r', end), text_.size());
      if (run_end < text_.size() && text_[run_end] == '\n') {
        if (offset <= run_end) {  // in the line end
          line_end_ = end;
          return at;
        }
        next = run_end + 1;
      } else {
        // Each of these CRs ends a line, empty but for the first.
        if (offset < run_end) {
          column_one = true;
          return {offset, at.line + (offset - end)};
        }
        at = {run_end, at.line + (run_end - end)};
        continue;
      }
    }
    at = {next, at.line + 1};
  }
}

InputPosition TextPlaces::At(std::size_t offset) {
  offset = std::min(offset, text_.size());
  bool column_one;
  LineStart line = LineOf(offset, column_one);
  if (column_one) return {line.line, 1};
  // The column counter starts at one line's first byte, so it is useless for another line.
  if (line.offset != last_.offset) columns_.reset();
  last_ = line;
  last_end_ = line_end_;
  if (!characters_) return {line.line, offset - line.offset + 1};
  if (!columns_) columns_.emplace(text_.substr(line.offset));
  return {line.line, columns_->At(offset - line.offset)};
}
