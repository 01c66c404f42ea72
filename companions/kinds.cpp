/*
 * Keeps the names of all kinds in one table and derives from it, while compiling, two arrays
 * indexed by a kind's number, one for the check and one for the import. The static_asserts stand
 * between the table and the arrays: a kind without a row, a kind with two rows or a name used
 * twice stops the build. A lookup is then a bounds check and one index, and callers that want the
 * whole table get it through KindNames.
 */
#include "companions/kinds.h"

#include <array>
#include <iterator>
#include <string_view>

namespace {

using F = FindingKind;
using I = ImportKind;
using S = ImportSeverity;

// The columns are the name, the check's kind, the import's kind and the severity of the import's
// message. An empty {} means no such kind; as a severity it gives kError, which says nothing in a
// row without an import kind. The lookups do not depend on the order of the rows, but KindNames
// hands them out in it. No assertion checks the severities.
constexpr KindName kNames[] = {
  // The check's, in the order of their kinds; a name the import shares
  // with the check is the import's kind of the same thing.
  {"cut", F::kCut, {}, {}},
  {"lone-lf", F::kLoneLf, {}, {}},
  {"lf-in-line", F::kLfInLine, {}, {}},
  {"utf8", F::kUtf8, {}, {}},
  {"after-end-mark", F::kAfterEndMark, I::kAfterEndMark, S::kWarning},
  {"too-many", F::kTooMany, I::kTooMany, S::kError},
  {"short-entry", F::kShortGroup, I::kShortLast, S::kWarning},
  {"empty-list", F::kEmptyList, {}, {}},
  {"blank-line-groups", F::kBlankLineGroups, I::kBlankLineGroups, S::kWarning},
  {"not-text", F::kNotText, {}, {}},
  {"cr-cr-lf", F::kCrCrLf, {}, {}},
  {"windows-1252", F::kWindows1252, {}, {}},
  {"utf16", F::kUtf16, {}, {}},
  {"cp850", F::kCp850, {}, {}},
  {"csv", F::kCsv, {}, {}},
  {"control-byte", F::kControlByte, {}, {}},
  // The import's alone: errors.
  {"not-utf8", {}, I::kNotUtf8, S::kError},
  {"not-windows-1252", {}, I::kNotWindows1252, S::kError},
  {"not-utf16", {}, I::kNotUtf16, S::kError},
  {"no-form", {}, I::kNoForm, S::kError},
  {"needs-substitute", {}, I::kNeedsSubstitute, S::kError},
  {"unfit-substitute", {}, I::kUnfitSubstitute, S::kError},
  {"cr", {}, I::kCr, S::kError},
  {"end-mark", {}, I::kEndMark, S::kError},
  {"ninth-line", {}, I::kNinthLine, S::kError},
  {"not-json", {}, I::kNotJson, S::kError},
  {"not-dump-json", {}, I::kNotDumpJson, S::kError},
  {"not-csv", {}, I::kNotCsv, S::kError},
  {"line-break", {}, I::kLineBreak, S::kError},
  {"unknown-key", {}, I::kUnknownKey, S::kError},
  {"duplicate-key", {}, I::kDuplicateKey, S::kError},
  {"bad-value", {}, I::kBadValue, S::kError},
  {"bad-edit", {}, I::kBadEdit, S::kError},
  {"no-such-entry", {}, I::kNoSuchEntry, S::kError},
  {"list-full", {}, I::kListFull, S::kError},
  {"would-empty", {}, I::kWouldEmpty, S::kError},
  {"dump-json", {}, I::kDumpJson, S::kError},
  {"csv-header", {}, I::kCsvHeader, S::kError},
  {"cannot-read", {}, I::kCannotRead, S::kError},
  {"too-large", {}, I::kTooLarge, S::kError},
  {"cannot-write", {}, I::kCannotWrite, S::kError},
  {"to-terminal", {}, I::kToTerminal, S::kError},
  {"lf", {}, I::kLf, S::kError},
  {"blank-between", {}, I::kBlankBetween, S::kError},
  {"record-file", {}, I::kRecordFile, S::kError},
  {"utf16-without-mark", {}, I::kUtf16NoMark, S::kError},
  {"out-of-memory", {}, I::kOutOfMemory, S::kError},
  // The import's alone: warnings.
  {"substituted", {}, I::kSubstituted, S::kWarning},
  {"longer", {}, I::kLonger, S::kWarning},
  {"paragraph-gap", {}, I::kParagraphGap, S::kWarning},
  {"empty", {}, I::kEmptyInput, S::kWarning},
  {"value-dropped", {}, I::kValueDropped, S::kWarning},
  {"cr-run", {}, I::kCrRun, S::kWarning},
  {"byte-order-mark", {}, I::kByteOrderMark, S::kWarning},
  {"not-shown", {}, I::kNotShown, S::kWarning},
  {"from-terminal", {}, I::kFromTerminal, S::kWarning},
  {"latin-1-as-windows-1252", {}, I::kLatin1AsWindows, S::kWarning},
  {"number-as-text", {}, I::kNumberAsText, S::kWarning},
  {"null-as-empty", {}, I::kNullAsEmpty, S::kWarning},
  {"needs-no-substitute", {}, I::kNeedsNoSubstitute, S::kWarning},
  {"old-part", {}, I::kOldPart, S::kWarning},
  {"control-glyph", {}, I::kControlGlyph, S::kWarning},
  {"csv-reading", {}, I::kCsvReading, S::kWarning},
  {"csv-maybe-header", {}, I::kCsvMaybeHeader, S::kWarning},
  {"lone-cr", {}, I::kLoneCr, S::kWarning},
  {"blank-rows", {}, I::kBlankRows, S::kWarning},
  {"tail-in-field", {}, I::kTailInField, S::kWarning},
  // The import's alone: the closing note.
  {"written", {}, I::kWritten, S::kNote},
};

// Whether the table names each kind of one enumeration, of `count`, once,
// and no kind beyond them.
template <class Kind>
constexpr bool NamesEachOnce(std::optional<Kind> KindName::*kind, std::size_t count) {
  // Exactly one row must hold the kind numbered `at`: a sum of 0 means that it has no name, 2 that
  // it has two. The && keeps an empty optional from being read.
  for (std::size_t at = 0; at < count; ++at) {
    std::size_t rows = 0;
    for (const KindName& row : kNames) {
      rows += row.*kind && static_cast<std::size_t>(*(row.*kind)) == at;
    }
    if (rows != 1) return false;
  }
  // The loop above stops at `count`, so a kind beyond it would go unseen. If a kind were added
  // behind kControlByte while kFindingKinds was still counted from that one, its row would hold a
  // number equal to `count` and be refused here.
  for (const KindName& row : kNames) {
    if (row.*kind && static_cast<std::size_t>(*(row.*kind)) >= count) return false;
  }
  return true;
}
// Whether no two rows have one name: a name the two share is one row.
constexpr bool NamesDistinct() {
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    for (std::size_t j = i + 1; j < std::size(kNames); ++j) {
      // One side has to be a string_view, since two plain pointers would be compared by address
      // and not by their letters.
      if (std::string_view(kNames[i].name) == kNames[j].name) return false;
    }
  }
  return true;
}
static_assert(NamesDistinct(), "each name must be in the table once");
static_assert(NamesEachOnce(&KindName::finding, kFindingKinds),
              "the table must name each kind of finding once");
static_assert(NamesEachOnce(&KindName::message, kImportKinds),
              "the table must name each kind of message once");

// The names of the kinds of one enumeration, by kind, from the table.
template <class Kind, std::size_t kCount>
constexpr std::array<const char*, kCount> NamesOf(std::optional<Kind> KindName::*kind) {
  // The slots start as null pointers. The assertions above make sure that each is filled, so the
  // lookups below need no test for null.
  std::array<const char*, kCount> names{};
  for (const KindName& row : kNames) {
    if (row.*kind) names[static_cast<std::size_t>(*(row.*kind))] = row.name;
  }
  return names;
}

// A row that both share fills a slot in each array: "too-many" is number 5 among the findings and
// number 9 among the import's messages.
constexpr auto kFindingNames = NamesOf<FindingKind, kFindingKinds>(&KindName::finding);
constexpr auto kImportNames = NamesOf<ImportKind, kImportKinds>(&KindName::message);

}  // namespace

// The span looks into the constant table, so it stays valid as long as the program runs.
std::span<const KindName> KindNames() { return kNames; }

const char* FindingKindName(FindingKind kind) {
  // The enumeration is one byte wide, so a cast can make a value beyond the last kind; such a
  // value gives an empty name instead of a read past the array.
  auto at = static_cast<std::size_t>(kind);
  return at < kFindingNames.size() ? kFindingNames[at] : "";
}

const char* ImportKindName(ImportKind kind) {
  auto at = static_cast<std::size_t>(kind);
  return at < kImportNames.size() ? kImportNames[at] : "";
}
