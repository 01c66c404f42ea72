// The edits of a list as JSON, for bbslist-import --edits: an array of
// objects, each with "op" and what that edit needs, and nothing else:
//   {"op": "set", "entry": 2, "field": "line3", "text": "..."}
//   {"op": "cut", "entry": 2, "field": "name"}     {"op": "cut-all"}
//   {"op": "insert", "entry": 3}   {"op": "delete", "entry": 3}
//   {"op": "move", "entry": 3, "to": 1}
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "companions/list_edit.h"
#include "companions/list_builder.h"

// The edits `json` gives, in UTF-8 or in UTF-16 with a byte order mark, as
// strictly as the JSON import reads entries: a key that is unknown, given
// twice or not taken by its edit is an error. On an error, nothing, and
// `builder` holds the error at its place.
std::optional<std::vector<ListEdit>> ReadEdits(std::string_view json, ListBuilder& builder);
