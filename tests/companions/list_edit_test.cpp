// Edits of a list: each changes what it names and leaves every other byte
// where it was, the line ends, the end mark and the bytes behind it too.
#include "companions/list_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One whole entry of eight lines in 28 bytes: "Alpha" with its CR LF takes 7, each digit with its
// own takes 3. The cuts below rest on this: substr(8) starts at the line end behind the "2", and
// substr(0, 25) stops just before the "8".
const std::string kAlpha = "Alpha\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n";
// Eight lines as well, the last six blank. substr(6) is the entry without its name line, and
// substr(7) is only the seven line ends from behind the "b" on.
const std::string kBeta = "Beta\r\nb\r\n\r\n\r\n\r\n\r\n\r\n\r\n";

// Entries count from 1 but fields from 0, so Set(2, 1, ...) on Alpha and Beta replaces the "b".
ListEdit Set(std::size_t entry, std::size_t field, std::string text) {
  return {ListEdit::Kind::kSetText, entry, field, std::move(text), 0};
}
// With keep_tail, only the part of the line that the field holds is replaced: "Short" set over 25
// n's in a field of 20 leaves "Short" and the last 5 n's.
ListEdit SetKeepingTail(std::size_t entry, std::size_t field, std::string text) {
  ListEdit edit = Set(entry, field, std::move(text));
  edit.keep_tail = true;
  return edit;
}
ListEdit Of(ListEdit::Kind kind, std::size_t entry = 0, std::size_t field = 0,
            std::size_t to = 0) {
  return {kind, entry, field, "", to};
}

TEST(EditList, LeavesAListAsItIsWithoutEdits) {
  for (const std::string& list :
       {std::string(), std::string("\r\n"), std::string("a\rb\nc"), kAlpha + kBeta,
        kAlpha + "\x1a" "ghost\r\n", std::string(30, 'n') + "\r\n\n\r\x1a",
        kAlpha + "short\r\n2"}) {
    ImportResult got = EditList(list, {});
    EXPECT_FALSE(got.failed);
    EXPECT_EQ(got.list, list);
  }
}

TEST(EditList, ChangesWhatItNamesAndNothingElse) {
  using enum ListEdit::Kind;
  const std::string cut_name = std::string(25, 'n');
  const std::string odd = cut_name + "\r\n2\r3\r\n\n4\r\n5\r\n6\r\n7\r\n8\r\n";
  struct Case {
    const char* what;
    std::string list;
    std::vector<ListEdit> edits;
    std::string wanted;
  };
  const Case cases[] = {
      {"a text, in code page 437, beside a cut line and odd line ends",
       odd + kBeta, {Set(2, 1, "Z\xc3\xbcrich")},
       odd + "Beta\r\nZ\x81rich\r\n\r\n\r\n\r\n\r\n\r\n\r\n"},
      {"a text of a line the end of the list cut off", "Alpha\r\n2",
       {Set(1, 3, "four")}, "Alpha\r\n2\r\n\r\nfour"},
      {"the kept part of an overlong line set, its tail kept", odd,
       {SetKeepingTail(1, 0, "Short")}, "Short" + std::string(5, 'n') + odd.substr(25)},
      {"a line that fits set with its tail kept: there is none", kAlpha,
       {SetKeepingTail(1, 1, "two")}, "Alpha\r\ntwo" + kAlpha.substr(8)},
      {"one line cut to its field", odd, {Of(kCut, 1, 0)},
       std::string(20, 'n') + odd.substr(25)},
      {"every line cut", odd + std::string(25, 'p') + "\r\n" + kBeta.substr(7), {Of(kCutAll)},
       std::string(20, 'n') + odd.substr(25) + std::string(20, 'p') + "\r\n" + kBeta.substr(7)},
      {"an entry added, everywhere", kAlpha, {Of(kInsert, 1), Of(kInsert, 3)},
       "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + kAlpha +
           "\r\n\r\n\r\n\r\n\r\n\r\n\r\n"},
      {"an entry deleted", kAlpha + kBeta + kAlpha, {Of(kDelete, 2)}, kAlpha + kAlpha},
      {"a short last entry moved up gets all its lines", kAlpha + "Beta\r\nb",
       {Of(kMove, 2, 0, 1)}, "Beta\r\nb\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + kAlpha.substr(0, 28)},
      {"an entry ended by a CR alone, before one that begins with an LF, keeps them apart",
       kAlpha.substr(0, 25) + "8\r" + kBeta + "\nx\r\n", {Of(kDelete, 2)},
       kAlpha.substr(0, 25) + "8\r\n\nx\r\n"},
      {"the end mark and the bytes behind it stay at the end",
       kAlpha + kBeta + "\x1a" "ghost", {Of(kMove, 1, 0, 2)}, kBeta + kAlpha + "\x1a" "ghost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImportResult got = EditList(c.list, c.edits);
    EXPECT_FALSE(got.failed) << (got.messages.empty() ? "" : got.messages[0].text);
    EXPECT_EQ(got.list, c.wanted);
  }
}

TEST(EditList, RefusesWhatItCannotDo) {
  using enum ListEdit::Kind;
  struct Case {
    std::vector<ListEdit> edits;
    const char* words;
  };
  // Each edit meets the list as the edits before it left it: Alpha and Beta are two entries, the
  // insert makes three, and so place 4 is still missing for edit 2.
  const Case cases[] = {
      {{Of(kDelete, 3)}, "edit 1: the list has no entry 3"},
      {{Of(kInsert, 1), Of(kMove, 1, 0, 4)}, "edit 2: the list has no entry 4"},
      {{Set(1, 0, "\xe2\x82\xac")}, "edit 1: entry 1, name: \xe2\x82\xac (U+20AC) has no form"},
      {{Set(1, 0, "S\xc3\xa3o")}, "with --substitute it becomes a"},
  };
  for (const Case& c : cases) {
    ImportResult got = EditList(kAlpha + kBeta, c.edits);
    ASSERT_TRUE(got.failed);
    // Even when an earlier edit could be done, a failure hands back no half-edited list.
    EXPECT_TRUE(got.list.empty());
    EXPECT_NE(got.messages.at(0).text.find(c.words), std::string::npos) << got.messages[0].text;
  }
  // The third argument allows substitutes. The same edit that failed above now passes, with a
  // message that tells of the change.
  ImportResult substituted = EditList(kAlpha, {Set(1, 0, "S\xc3\xa3o")}, true);
  EXPECT_EQ(substituted.list, "Sao" + kAlpha.substr(5));
  EXPECT_NE(substituted.messages.at(0).text.find("becomes a"), std::string::npos);
}

// A list of `count` entries, each named by its number.
std::string Numbered(std::size_t count) {
  std::string list;
  for (std::size_t n = 1; n <= count; ++n) list += std::to_string(n) + "\r\n" + kBeta.substr(6);
  return list;
}

// The converter's limit: nothing takes an entry past the 512th place, but a
// longer list can still be edited, and deleted from.
TEST(EditList, KeepsTheConvertersLimit) {
  using enum ListEdit::Kind;
  struct Case {
    const char* what;
    std::size_t count;
    ListEdit edit;
    const char* words;  // of the error; none for an edit taken
  };
  // Only this edit carries a place of its own, so that the check of line and column below can tell
  // a message that copies it from one that leaves it at the default.
  ListEdit placed = Of(kInsert, 513);
  placed.at = {7, 3};
  // An insert may go one place behind the last entry, so 513 is a real place in a list of 512 and
  // only the limit refuses it, while 5 in a list of 3 is no place. A move leaves the count alone,
  // so what counts for it is where the entry lands.
  const Case cases[] = {
      {"an insert at the end of 512", 512, placed, "edit 1: the list holds 512 entries, and an "
                                                    "insert would make one more"},
      {"an insert in front of 512", 512, Of(kInsert, 1), "an insert would make one more"},
      {"an insert at the count plus two", 3, Of(kInsert, 5), "edit 1: the list has no entry 5"},
      {"an insert at 512 in 511", 511, Of(kInsert, 512), nullptr},
      {"a move past the 512th place", 600, Of(kMove, 2, 0, 513), "past the 512 entries"},
      {"a move to the 512th place of 600", 600, Of(kMove, 600, 0, 512), nullptr},
      {"a delete in 600", 600, Of(kDelete, 599), nullptr},
      {"a text in 600", 600, Set(580, 2, "x"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImportResult got = EditList(Numbered(c.count), {c.edit});
    EXPECT_EQ(got.failed, c.words != nullptr);
    if (c.words == nullptr) continue;
    EXPECT_TRUE(got.list.empty());
    ASSERT_EQ(got.messages.size(), 1u);
    EXPECT_NE(got.messages[0].text.find(c.words), std::string::npos) << got.messages[0].text;
    EXPECT_EQ(got.messages[0].at.line, c.edit.at.line);
    EXPECT_EQ(got.messages[0].at.column, c.edit.at.column);
  }
}

// Moves and deletes through a long list, the entries pushed out of the
// first 512 places and pulled back, each kept in its place.
TEST(EditList, KeepsTheOrderThroughManyChanges) {
  using enum ListEdit::Kind;
  std::vector<ListEdit> edits;
  // A plain model of the list: the original numbers of the entries, in the order they should have
  // after each edit.
  std::vector<std::size_t> order;
  for (std::size_t n = 1; n <= 700; ++n) order.push_back(n);
  auto apply = [&](const ListEdit& edit) {
    edits.push_back(edit);
    if (edit.kind == kDelete) order.erase(order.begin() + static_cast<long>(edit.entry - 1));
    if (edit.kind == kMove) {
      std::size_t moved = order[edit.entry - 1];
      order.erase(order.begin() + static_cast<long>(edit.entry - 1));
      // The target place is counted with the entry already taken out. Moving 2 to 5 in 1 to 6
      // first leaves 1 3 4 5 6, then gives 1 3 4 5 2 6, with the entry in fifth place.
      order.insert(order.begin() + static_cast<long>(edit.to - 1), moved);
    }
  };
  // 300 moves and 100 deletes, one at every third step, take 700 entries down to 600. The list
  // thus stays longer than 512, so each target exists and keeps to the limit, while the entries
  // moved come from its whole length.
  for (std::size_t i = 0; i < 300; ++i) {
    apply(Of(kMove, 1 + (i * 37) % order.size(), 0, 1 + (i * 11) % 512));
    if (i % 3 == 0) apply(Of(kDelete, 1 + (i * 53) % order.size()));
  }
  ImportResult got = EditList(Numbered(700), edits);
  // The streamed text is evaluated only when the assertion fails, so at(0) does not throw after a
  // success without messages.
  ASSERT_FALSE(got.failed) << got.messages.at(0).text;
  std::string wanted;
  for (std::size_t n : order) wanted += std::to_string(n) + "\r\n" + kBeta.substr(6);
  EXPECT_EQ(got.list, wanted);
}

}  // namespace
