#include "charset/nfc.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "charset/tables.h"

namespace {

// Hangul syllables are a leading consonant, a vowel and an optional
// trailing consonant, numbered in that order from U+AC00.
constexpr char32_t kSyllableFirst = 0xAC00;
constexpr char32_t kLeadFirst = 0x1100;
constexpr char32_t kVowelFirst = 0x1161;
constexpr char32_t kTrailBefore = 0x11A7;  // the "no trailing consonant" of the count
constexpr char32_t kLeads = 19, kVowels = 21, kTrails = 28;
constexpr char32_t kSyllables = kLeads * kVowels * kTrails;

bool IsSyllable(char32_t code) {
  return code >= kSyllableFirst && code < kSyllableFirst + kSyllables;
}

std::uint8_t CombiningClassOf(char32_t code) {
  if (code < 0x300) return 0;
  const CombiningClass* end = kCombiningClasses + kCombiningClassCount;
  const CombiningClass* found = std::lower_bound(
      kCombiningClasses, end, code, [](const CombiningClass& c, char32_t x) { return c.code < x; });
  return found != end && found->code == code ? found->value : 0;
}

// Appends the full canonical decomposition of `c` to `out`, each part at
// the place of `c`.
void Decompose(PlacedCharacter c, std::vector<PlacedCharacter>& out) {
  if (IsSyllable(c.code)) {
    char32_t index = c.code - kSyllableFirst;
    out.push_back({kLeadFirst + index / (kVowels * kTrails), c.from});
    out.push_back({kVowelFirst + index % (kVowels * kTrails) / kTrails, c.from});
    if (index % kTrails != 0) out.push_back({kTrailBefore + index % kTrails, c.from});
    return;
  }
  const Decomposition* end = kDecompositions + kDecompositionCount;
  const Decomposition* found = std::lower_bound(
      kDecompositions, end, c.code, [](const Decomposition& d, char32_t x) { return d.code < x; });
  if (found == end || found->code != c.code) {
    out.push_back(c);
    return;
  }
  for (std::size_t i = 0; i < found->length; ++i) {
    out.push_back({kDecompositionParts[found->start + i], c.from});
  }
}

// The one character that `first` and `second` compose into, if any.
std::optional<char32_t> ComposedPair(char32_t first, char32_t second) {
  if (first >= kLeadFirst && first < kLeadFirst + kLeads && second >= kVowelFirst &&
      second < kVowelFirst + kVowels) {
    return kSyllableFirst + ((first - kLeadFirst) * kVowels + (second - kVowelFirst)) * kTrails;
  }
  if (IsSyllable(first) && (first - kSyllableFirst) % kTrails == 0 && second > kTrailBefore &&
      second < kTrailBefore + kTrails) {
    return first + (second - kTrailBefore);
  }
  const Composition* end = kCompositions + kCompositionCount;
  const Composition* found =
      std::lower_bound(kCompositions, end, std::pair{first, second},
                       [](const Composition& c, std::pair<char32_t, char32_t> x) {
                         return c.first < x.first || (c.first == x.first && c.second < x.second);
                       });
  if (found == end || found->first != first || found->second != second) return std::nullopt;
  return found->composed;
}

}  // namespace

bool MayChangeWhenComposed(char32_t code) {
  if (code < 0x300) return false;
  const CodeRange* end = kNotSurelyComposed + kNotSurelyComposedCount;
  const CodeRange* found = std::lower_bound(
      kNotSurelyComposed, end, code, [](const CodeRange& r, char32_t x) { return r.last < x; });
  return found != end && found->first <= code;
}

void Compose(std::vector<PlacedCharacter>& text) {
  struct Classed {
    PlacedCharacter c;
    std::uint8_t value;
  };
  std::vector<PlacedCharacter> parts;
  parts.reserve(text.size());
  for (const PlacedCharacter& c : text) Decompose(c, parts);
  std::vector<Classed> chars;
  chars.reserve(parts.size());
  for (const PlacedCharacter& c : parts) chars.push_back({c, CombiningClassOf(c.code)});

  // The canonical order: each run of characters of a class other than 0
  // sorted by class, keeping the order within a class.
  for (std::size_t i = 0; i < chars.size();) {
    if (chars[i].value == 0) {
      ++i;
      continue;
    }
    std::size_t run = i;
    while (run < chars.size() && chars[run].value != 0) ++run;
    std::stable_sort(chars.begin() + static_cast<std::ptrdiff_t>(i),
                     chars.begin() + static_cast<std::ptrdiff_t>(run),
                     [](const Classed& a, const Classed& b) { return a.value < b.value; });
    i = run;
  }

  // The canonical composition: each character joins the last starter
  // before it, if they compose and nothing between them blocks it.
  text.clear();
  std::optional<std::size_t> starter;
  int last_class = 0;
  for (const Classed& c : chars) {
    if (starter && (last_class < c.value || last_class == 0)) {
      if (std::optional<char32_t> composed = ComposedPair(text[*starter].code, c.c.code)) {
        text[*starter].code = *composed;
        continue;
      }
    }
    if (c.value == 0) starter = text.size();
    last_class = c.value;
    text.push_back(c.c);
  }
}
