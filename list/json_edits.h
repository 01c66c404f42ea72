// The edits of a list as JSON, for bbslist-import --edits: an array of
// objects, each with "op" and what that edit needs:
//   {"op": "set", "entry": 2, "field": "line3", "text": "..."}
//   {"op": "cut", "entry": 2, "field": "name"}     {"op": "cut-all"}
//   {"op": "insert", "entry": 3}   {"op": "delete", "entry": 3}
//   {"op": "move", "entry": 3, "to": 1}
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "list/list_edit.h"

// The edits `json` gives, or nothing, with why in `why`.
std::optional<std::vector<ListEdit>> ReadEdits(std::string_view json, std::string& why);
