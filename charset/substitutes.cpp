/*
 * Finds a character's replacement text by binary search in one of two generated tables, each
 * sorted by character; both public lookups share the one search.
 */
#include "charset/substitutes.h"

#include <algorithm>

#include "charset/tables.h"

namespace {

std::optional<std::string_view> Find(const Substitute* table, std::size_t count, char32_t code) {
  const Substitute* end = table + count;
  const Substitute* found = std::lower_bound(
      table, end, code, [](const Substitute& s, char32_t c) { return s.code < c; });
  // The search stops at the first entry not below `code`, which may be a later character.
  if (found == end || found->code != code) return std::nullopt;
  return std::string_view(found->plain);
}

}  // namespace

std::optional<std::string_view> SubstituteFor(char32_t code) {
  return Find(kSubstitutes, kSubstituteCount, code);
}

std::optional<std::string_view> GlyphSubstituteFor(char32_t code) {
  return Find(kGlyphSubstitutes, kGlyphSubstituteCount, code);
}
