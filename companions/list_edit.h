// Changes to a list that leave every byte alone that they do not change:
// the text of one line, a line cut to its field, an entry added, deleted or
// moved with all its lines. The list is read as the converter reads it; a
// line keeps its own line end, and the end mark and whatever is behind it
// stay at the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "companions/import_message.h"
#include "companions/import_types.h"

struct ListEdit {
  enum class Kind {
    kSetText,  // the line of `field` of `entry` holds `text` (UTF-8) and, with
               // `keep_tail`, then the bytes of the line beyond its field
               // that the converter drops
    kCut,      // the line of `field` of `entry` is cut to its field
    kCutAll,   // every line is cut to its field
    kInsert,   // a new empty entry becomes entry `entry`
    kDelete,   // entry `entry` goes
    kMove,     // entry `entry` becomes entry `to`
  };
  Kind kind;
  std::size_t entry = 0;  // from 1
  std::size_t field = 0;  // 0 for the name, 7 for line8
  std::string text;
  std::size_t to = 0;
  InputPosition at{1, 1};       // where the edit is given
  InputPosition text_at{1, 1};  // where its text is given
  bool keep_tail = false;
};

// Applies `edits` in order to `list`, a list as the converter reads it, in
// time that grows with the list and the edits together, not with their
// product. Texts are encoded into code page 437 as the text import encodes
// them (with substitutes, if asked). An entry or a field out of range, and
// an insert or a move that takes an entry past the 512th place, where the
// converter stops, is an error at the edit's place, which leaves no list; a
// list of more entries than that can still be changed, and deleted from.
ImportResult EditList(std::string_view list, const std::vector<ListEdit>& edits,
                      bool substitute = false, const OwnSubstitutes* own = nullptr);
