// Where the bytes of an import's text stand, in the lines and columns
// that its messages name.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "charset/utf8.h"
#include "companions/import_message.h"

// The line and column of any byte of a text, its lines ended by LF, CR LF
// or CR, and CRs doubled in front of an LF ending one line, as the text
// import reads them; the column counts bytes, or with `characters` the
// characters of its UTF-8. Nothing is worked out before a place is asked
// for: a place costs a search from the nearest line start found before
// (one is kept every 64 KiB of the text passed), so that places asked for
// in order cost one pass over the text, and memory stays small whatever
// the text holds.
class TextPlaces {
 public:
  TextPlaces(std::string_view text, bool characters);
  InputPosition At(std::size_t offset);

 private:
  struct LineStart {
    std::size_t offset;
    std::uint64_t line;
  };
  // The start of the line that holds byte `offset`; `column_one` is set
  // when the byte is a lone CR that ends an empty line of its own.
  LineStart LineOf(std::size_t offset, bool& column_one);

  std::string_view text_;
  bool characters_;
  std::vector<LineStart> marks_;  // in order, at least 64 KiB apart
  LineStart last_{0, 1};          // of the place asked for last
  std::size_t last_end_ = 0;      // where the text of that line ends
  std::size_t line_end_ = 0;      // of the line LineOf found
  std::optional<Utf8Columns> columns_;
};

// Whether the CR at `at` of `text` begins a run of CRs with an LF behind
// it; `lf` is then the LF's place.
inline bool CrRunBeforeLf(std::string_view text, std::size_t at, std::size_t& lf) {
  lf = text.find_first_not_of('\r', at);
  return lf != text.npos && text[lf] == '\n';
}

// Calls `line(text, number, cr_run)` for each line of `text`, ended by LF,
// CR LF or CR, or by several CRs in front of an LF (then `cr_run`); a line
// end at the very end starts no other line. `line` returns false to stop.
template <class Line>
void ForEachLine(std::string_view text, Line&& line) {
  std::uint64_t number = 1;
  std::size_t lone_crs_until = 0;  // the CRs before it have no LF behind them
  for (std::size_t start = 0; start < text.size(); ++number) {
    std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    std::size_t next = end + 1;
    bool cr_run = false;
    if (end < text.size() && text[end] == '\r' && end >= lone_crs_until) {
      std::size_t lf;
      if (CrRunBeforeLf(text, end, lf)) {
        cr_run = lf - end > 1;
        next = lf + 1;
      } else {
        lone_crs_until = lf;  // each of these CRs ends a line of its own
      }
    }
    if (!line(text.substr(start, end - start), number, cr_run)) return;
    start = next;
  }
}

// The line and column of byte `offset` of `text`, lines ended as
// ForEachLine ends them; columns count UTF-8 characters, or with `bytes`
// bytes.
InputPosition PositionIn(std::string_view text, std::size_t offset, bool bytes = false);
