#include "companions/list_edit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>

#include "charset/cp437.h"
#include "charset/shown_text.h"
#include "charset/utf8.h"
#include "companions/list_builder.h"
#include "companions/messages.h"
#include "list/list_bytes.h"
#include "list/list_entry.h"
#include "list/list_reader.h"

namespace {

// One line of an entry, as the file holds it.
struct Line {
  std::string text;
  std::string end;          // CR, CR LF, or nothing at the end of the file
  bool there = false;       // the file holds it; the end of the list cut the rest off
  std::uint64_t set_at = 0; // the edit that gave its text, 0 for the file's own
};
using Lines = std::array<Line, kTextFields>;

// Reads the eight lines of the entry that begins at the reader, through
// the converter's own line reader, which reads `list`; `lines`, when given,
// gets them.
void ReadEntry(std::string_view list, ListReader& reader, Lines* lines) {
  ListEntry scratch;
  std::size_t f = 0;
  ForEachTextField(scratch, [&](const char*, auto& field) {
    std::uint64_t start = reader.position();
    LineInfo info = reader.ReadLine(field);
    if (lines == nullptr) return;
    std::uint64_t next = reader.position();
    Line& line = (*lines)[f++];
    line.text = list.substr(start, info.length);
    line.end = list.substr(start + info.length, next - start - info.length);
    line.there = info.length > 0 || info.end == LineEnd::kCr;
  });
}

// Appends `piece` to the list being written. An LF that would come right
// behind a CR that ends a line would join that line end and end no line
// then; the CR gets its LF first, so that every line stays where it was.
void Put(std::string& out, std::string_view piece) {
  if (!piece.empty() && piece.front() == '\n' && !out.empty() && out.back() == '\r') out += '\n';
  out.append(piece);
}

ListReader ReaderAt(std::string_view list, std::size_t start) {
  auto bytes = reinterpret_cast<const std::uint8_t*>(list.data());
  return ListReader(std::span<const std::uint8_t>(bytes + start, list.size() - start));
}

// The lowest bit set of `i`: how many slots a sum of a Fenwick tree covers.
constexpr std::size_t LowestBit(std::size_t i) { return i & (~i + 1); }

// Which of a row of slots are still there, held in a Fenwick tree: sums of
// the slots there, each over a run of them, that find the k-th of them in
// a few steps, so that a delete anywhere in a long list costs no move of
// the rest.
class FenwickTree {
 public:
  explicit FenwickTree(std::size_t size) : sums_(size + 1, 0), there_(size, 1) {
    for (std::size_t i = 1; i <= size; ++i) {
      sums_[i] += 1;
      if (std::size_t up = i + LowestBit(i); up <= size) sums_[up] += sums_[i];
    }
    count_ = size;
  }

  std::size_t count() const { return count_; }
  std::size_t size() const { return there_.size(); }
  bool there(std::size_t slot) const { return there_[slot] != 0; }

  // Adds a slot at the end, there.
  void Append() {
    std::size_t i = sums_.size();
    // The new sum covers the slots from i - lowbit(i) + 1 to i.
    std::uint32_t sum = 1;
    for (std::size_t j = i - 1, low = i - LowestBit(i); j > low; j -= LowestBit(j)) {
      sum += sums_[j];
    }
    sums_.push_back(sum);
    there_.push_back(1);
    ++count_;
  }

  // Takes slot `slot` (from 0) out.
  void Remove(std::size_t slot) {
    there_[slot] = 0;
    --count_;
    for (std::size_t i = slot + 1; i < sums_.size(); i += LowestBit(i)) --sums_[i];
  }

  // The slot (from 0) of the k-th slot there, k from 1.
  std::size_t Find(std::size_t k) const {
    std::size_t at = 0;
    std::size_t step = 1;
    while (step * 2 < sums_.size()) step *= 2;
    for (; step > 0; step /= 2) {
      if (at + step < sums_.size() && sums_[at + step] < k) {
        at += step;
        k -= sums_[at];
      }
    }
    return at;
  }

 private:
  std::vector<std::uint32_t> sums_;
  std::vector<std::uint8_t> there_;
  std::size_t count_ = 0;
};

// The entries of a list being edited, in their order. Entries are inserted
// only at the first 512 places, since the converter stops behind them; so
// the order is a head of at most 512 entries, then those pushed out of the
// head, the last pushed first, then the list's own entries that are left,
// in their order. Each change costs the head's length at most, and a few
// steps in the rest.
class Order {
 public:
  explicit Order(std::size_t originals) : originals_(originals), pushed_slots_(0) {}

  std::size_t count() const {
    return head_.size() + pushed_slots_.count() + originals_.count();
  }

  // The entry at `place` (from 1), taken out of the order with `take`.
  std::uint32_t At(std::size_t place, bool take = false) {
    if (place <= head_.size()) {
      std::uint32_t id = head_[place - 1];
      if (take) head_.erase(head_.begin() + static_cast<std::ptrdiff_t>(place - 1));
      return id;
    }
    place -= head_.size();
    if (std::size_t pushed = pushed_slots_.count(); place <= pushed) {
      std::size_t slot = pushed_slots_.Find(pushed - place + 1);
      if (take) pushed_slots_.Remove(slot);
      return pushed_[slot];
    }
    std::size_t slot = originals_.Find(place - pushed_slots_.count());
    if (take) originals_.Remove(slot);
    return static_cast<std::uint32_t>(slot);
  }

  // Puts entry `id` at `place`, one of the first kTableSlots.
  void Insert(std::size_t place, std::uint32_t id) {
    while (head_.size() < place - 1) head_.push_back(At(head_.size() + 1, true));
    head_.insert(head_.begin() + static_cast<std::ptrdiff_t>(place - 1), id);
    if (head_.size() > kTableSlots) {
      pushed_.push_back(head_.back());
      pushed_slots_.Append();
      head_.pop_back();
    }
  }

  // Calls `visit(id)` for each entry in order.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (std::uint32_t id : head_) visit(id);
    for (std::size_t slot = pushed_.size(); slot-- > 0;) {
      if (pushed_slots_.there(slot)) visit(pushed_[slot]);
    }
    for (std::size_t slot = 0; slot < originals_.size(); ++slot) {
      if (originals_.there(slot)) visit(static_cast<std::uint32_t>(slot));
    }
  }

 private:
  std::vector<std::uint32_t> head_;
  FenwickTree originals_;
  std::vector<std::uint32_t> pushed_;
  FenwickTree pushed_slots_;
};

// The list as it is edited: where each of its own entries begins, the
// order of the entries, and the lines of those an edit changed or made.
class EditedList {
 public:
  // Lists of the import's size: places within them fit 32 bits.
  explicit EditedList(std::string_view list) : list_(list), order_(Scan()) {}

  std::size_t count() const { return order_.count(); }
  Order& order() { return order_; }

  // The lines of entry `id`, read from the list the first time.
  Lines& LinesOf(std::uint32_t id) {
    auto found = changed_.find(id);
    if (found != changed_.end()) return found->second;
    Lines& lines = changed_[id];
    ReadEntryAt(starts_[id], lines);
    return lines;
  }

  // A new entry of eight empty lines.
  std::uint32_t Fresh() {
    auto id = static_cast<std::uint32_t>(entries_ + fresh_++);
    for (Line& line : changed_[id]) line.there = true;
    return id;
  }

  // The list with its edits; lines given before `cut_all_at` are cut.
  std::string Write(std::uint64_t cut_all_at, std::size_t room) {
    std::string out;
    out.reserve(room);
    std::size_t left = order_.count();
    bool first = true;
    order_.ForEach([&](std::uint32_t id) {
      bool last = --left == 0;
      bool only = std::exchange(first, false) && last;
      // An entry of the list's own, whole and unchanged, is its bytes.
      if (!changed_.contains(id) && id + 1 < entries_ && cut_all_at == 0) {
        Put(out, list_.substr(starts_[id], starts_[id + 1] - starts_[id]));
        return;
      }
      Lines lines;
      auto found = changed_.find(id);
      if (found != changed_.end()) {
        lines = found->second;
      } else {
        ReadEntryAt(starts_[id], lines);
      }
      Append(lines, last, only, cut_all_at, out);
    });
    Put(out, list_.substr(tail_));
    return out;
  }

 private:
  // Reads the lines of the entry that begins at byte `start`.
  void ReadEntryAt(std::size_t start, Lines& lines) const {
    ListReader reader = ReaderAt(list_, start);
    ReadEntry(list_.substr(start), reader, &lines);
  }

  // Finds where each entry begins and where the list's end begins; returns
  // how many entries there are.
  std::size_t Scan() {
    ListReader reader = ReaderAt(list_, 0);
    for (;;) {
      starts_.push_back(static_cast<std::uint32_t>(reader.position()));
      ReadEntry(list_, reader, nullptr);
      if (reader.AtEnd()) break;
    }
    tail_ = static_cast<std::size_t>(reader.position());
    entries_ = starts_.size();
    return entries_;
  }

  // Appends an entry's lines; one that is no longer last needs all its
  // lines, each ended. A last entry behind others that has no line still
  // gets its first, ended, or the converter would find no entry there.
  static void Append(Lines& lines, bool last_entry, bool only_entry, std::uint64_t cut_all_at,
                     std::string& out) {
    std::size_t count = kTextFields;
    if (last_entry) {
      while (count > 0 && !lines[count - 1].there) --count;
      if (count == 0 && !only_entry) {
        Put(out, lines[0].text);
        Put(out, "\r\n");
        return;
      }
    }
    for (std::size_t f = 0; f < count; ++f) {
      Line& line = lines[f];
      if (line.set_at < cut_all_at) line.text.resize(std::min(line.text.size(), FieldCapacity(f)));
      bool last_line = last_entry && f + 1 == count;
      if (line.end.empty() && !last_line) line.end = "\r\n";
      Put(out, line.text);
      Put(out, line.end);
    }
  }

  std::string_view list_;
  std::vector<std::uint32_t> starts_;  // where each entry of the list's own begins
  std::size_t entries_ = 0;            // of the list's own
  std::size_t tail_ = 0;               // where the end mark and what is behind it begin
  Order order_;
  std::unordered_map<std::uint32_t, Lines> changed_;
  std::size_t fresh_ = 0;
};

// What is wrong with the places `edit` names in a list of `count` entries,
// if anything: an entry the list lacks, or a place past the 512th, where
// the converter stops, for an entry put there.
std::optional<Refusal> WrongPlace(const ListEdit& edit, std::size_t count) {
  using enum ListEdit::Kind;
  auto missing = [](std::size_t entry) {
    return Refusal{ImportKind::kNoSuchEntry, "the list has no entry " + std::to_string(entry)};
  };
  if (edit.kind == kCutAll) return std::nullopt;
  if (edit.field >= kTextFields) {
    return Refusal{ImportKind::kNoSuchEntry,
                   "an entry has no field " + std::to_string(edit.field + 1)};
  }
  std::size_t last = edit.kind == kInsert ? count + 1 : count;
  if (edit.entry < 1 || edit.entry > last) return missing(edit.entry);
  if (edit.kind == kInsert && count >= kTableSlots) {
    return Refusal{ImportKind::kListFull,
                   "the list holds " + std::to_string(count) + " entries, and an insert would " +
                       "make one more than the " + std::to_string(kTableSlots) +
                       " the converter reads; delete one first"};
  }
  if (edit.kind == kMove) {
    if (edit.to < 1 || edit.to > count) return missing(edit.to);
    if (edit.to > kTableSlots) {
      return Refusal{ImportKind::kListFull,
                     EntryPlace(edit.to) + " lies past the " + std::to_string(kTableSlots) +
                         " entries the converter reads; an entry moves among those"};
    }
  }
  return std::nullopt;
}

// The warning for a text shorter than its field that keeps the rest of the
// old line behind it: the rest moves up into the field, and the converter
// reads more than the text.
ImportMessage TailInField(const ListEdit& edit, const std::string& what, std::string_view text,
                          std::string_view tail) {
  std::size_t capacity = FieldCapacity(edit.field);
  std::string read;
  for (char c : (std::string(text) + std::string(tail)).substr(0, capacity)) {
    AppendUtf8(Cp437GlyphOf(static_cast<std::uint8_t>(c)), read);
  }
  ImportMessage message = MessageAbout(
      ImportKind::kTailInField, edit.text_at, edit.entry, edit.field,
      "the text has " + std::to_string(text.size()) + " of the field's " +
          std::to_string(capacity) + " characters, and \"keep-tail\" keeps the " +
          std::to_string(tail.size()) + " characters of the old line beyond the field behind " +
          "it, so that they now fill the field: the converter reads \"" + ShownText(read) +
          "\"; without \"keep-tail\" the field holds the text alone");
  message.text = what + message.text;
  return message;
}

// Sets the text of `edit`, edit `number` (named by `what`), in `edited`,
// and tells `builder` what encoding it said; returns the bytes it adds to
// the list. The text goes through the import's encoding, and its line
// there is taken without the line end the builder gives it.
std::size_t SetText(const ListEdit& edit, const std::string& what, std::uint64_t number,
                    EditedList& edited, ListBuilder& builder) {
  ListBuilder encoder = builder.Alike();
  encoder.AddText(edit.text, edit.entry, edit.field, [&](std::size_t) { return edit.text_at; });
  ImportResult encoded = encoder.Finish();
  for (ImportMessage& message : encoded.messages) {
    message.text = what + message.text;
    builder.Tell(std::move(message));
  }
  if (encoded.failed) return 0;
  Lines& lines = edited.LinesOf(edited.order().At(edit.entry));
  std::string text = encoded.list.substr(0, encoded.list.size() - 2);
  std::size_t capacity = FieldCapacity(edit.field);
  std::string tail;
  if (edit.keep_tail && lines[edit.field].text.size() > capacity) {
    tail = lines[edit.field].text.substr(capacity);
    if (text.size() < capacity) builder.Tell(TailInField(edit, what, text, tail));
  }
  lines[edit.field].text = text + tail;
  lines[edit.field].set_at = number;
  for (std::size_t f = 0; f <= edit.field; ++f) lines[f].there = true;
  return encoded.list.size() + tail.size();
}

}  // namespace

ImportResult EditList(std::string_view list, const std::vector<ListEdit>& edits,
                      bool substitute, const OwnSubstitutes* own) {
  ListBuilder builder(substitute, own);
  // An empty list is one entry, as the converter reads it, with no line.
  EditedList edited(list);
  std::uint64_t number = 0, cut_all_at = 0;
  std::size_t text_bytes = 0;
  for (const ListEdit& edit : edits) {
    std::string what = "edit " + std::to_string(++number) + ": ";
    if (auto wrong = WrongPlace(edit, edited.count())) {
      builder.TellError(wrong->kind, edit.at, what + wrong->text);
      continue;
    }
    Order& order = edited.order();
    switch (edit.kind) {
      case ListEdit::Kind::kSetText:
        text_bytes += SetText(edit, what, number, edited, builder);
        break;
      case ListEdit::Kind::kCut: {
        std::string& text = edited.LinesOf(order.At(edit.entry))[edit.field].text;
        text.resize(std::min(text.size(), FieldCapacity(edit.field)));
        break;
      }
      case ListEdit::Kind::kCutAll:
        cut_all_at = number;
        break;
      case ListEdit::Kind::kInsert:
        order.Insert(edit.entry, edited.Fresh());
        text_bytes += 2 * kTextFields;
        break;
      case ListEdit::Kind::kDelete:
        order.At(edit.entry, true);
        break;
      case ListEdit::Kind::kMove:
        order.Insert(edit.to, order.At(edit.entry, true));
        break;
    }
  }
  ImportResult result = builder.Finish();
  if (!result.failed) result.list = edited.Write(cut_all_at, list.size() + text_bytes + 2);
  result.entries = result.list.empty() ? 0 : edited.count();
  return result;
}
