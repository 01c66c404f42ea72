#include "charset/substitutes.h"

#include <algorithm>

#include "charset/tables.h"

std::optional<std::string_view> SubstituteFor(char32_t code) {
  const Substitute* end = kSubstitutes + kSubstituteCount;
  const Substitute* found = std::lower_bound(
      kSubstitutes, end, code, [](const Substitute& s, char32_t c) { return s.code < c; });
  if (found == end || found->code != code) return std::nullopt;
  return std::string_view(found->plain);
}
