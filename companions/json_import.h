// The import of JSON: the array that bbslist-dump --format json writes,
// edited by a person or made by a script, made into a list again.
#pragma once

#include <string_view>

#include "companions/import_types.h"

// Imports the JSON array of bbslist-dump --format json, in UTF-8 or in
// UTF-16 with a byte order mark; substitutes and the count of entries as
// `how` says (its encoding and paragraphs are for text).
ImportResult ImportJson(std::string_view input, const TextImport& how = {});

// Whether `input` is JSON in the form bbslist-dump writes it: an array of
// objects, or an empty one, in UTF-8 or in UTF-16 with a byte order mark.
bool LooksLikeDumpJson(std::string_view input);
