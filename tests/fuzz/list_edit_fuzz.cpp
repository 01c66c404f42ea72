// Feeds arbitrary bytes as a list to the edits, with edits chosen by the
// bytes themselves, and holds the outcome to the simplest model of it: the
// records the converter reads, as a row of entries that each edit changes
// by the plain rule. Without edits the list comes back byte for byte; with
// them it is refused exactly when an edit names a place the list lacks or
// takes an entry past the 512th place, and otherwise converts to the
// model's records. A text set with the rest of its old line kept begins
// its field, which the rest of the line may fill up, and it fills it only
// with a warning that says so.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "companions/list_edit.h"
#include "list/list_entry.h"
#include "tests/doubles/in_process_run.h"
#include "tests/fuzz/require.h"

namespace {

using Texts = std::array<std::string, kTextFields>;

// An entry of the model: its texts, and which of them were set keeping the
// rest of the old line, which may follow the text within the field.
struct Row {
  Texts texts;
  std::array<bool, kTextFields> tail{};
  bool operator==(const Row&) const = default;
};

std::vector<Row> RowsOf(const std::vector<Texts>& texts) {
  std::vector<Row> rows;
  for (const Texts& each : texts) rows.push_back(Row{each});
  return rows;
}

std::vector<Texts> TextsOf(const std::vector<ListEntry>& entries) {
  std::vector<Texts> out;
  for (const ListEntry& entry : entries) {
    Texts texts;
    std::array<TextField, kTextFields> fields = TextFieldsOf(entry);
    for (std::size_t f = 0; f < kTextFields; ++f) {
      texts[f].assign(reinterpret_cast<const char*>(fields[f].chars), fields[f].length);
    }
    out.push_back(texts);
  }
  return out;
}

// Applies `edit` to the model; false when the edit is refused.
bool Apply(const ListEdit& edit, std::vector<Row>& model) {
  using enum ListEdit::Kind;
  std::size_t count = model.size();
  if (edit.kind == kCutAll) return true;
  std::size_t last = edit.kind == kInsert ? count + 1 : count;
  if (edit.entry < 1 || edit.entry > last) return false;
  auto at = [&](std::size_t place) { return model.begin() + static_cast<std::ptrdiff_t>(place - 1); };
  switch (edit.kind) {
    case kSetText:
      at(edit.entry)->texts[edit.field] = edit.text.substr(0, FieldCapacity(edit.field));
      at(edit.entry)->tail[edit.field] = edit.keep_tail;
      return true;
    case kCut:
    case kCutAll:
      return true;  // the converter cuts every line anyway
    case kInsert:
      if (count >= kTableSlots) return false;
      model.insert(at(edit.entry), Row{});
      return true;
    case kDelete:
      model.erase(at(edit.entry));
      return true;
    case kMove: {
      if (edit.to < 1 || edit.to > count || edit.to > kTableSlots) return false;
      Row moved = *at(edit.entry);
      model.erase(at(edit.entry));
      model.insert(at(edit.to), moved);
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string list(reinterpret_cast<const char*>(data), size);
  ImportResult same = EditList(list, {});
  Require(!same.failed && same.list == list, "no edit changes no byte");

  ReadOutcome before = ReadListFromMemory(list, 1 << 20);
  if (before.status) return 0;  // more entries than the converter holds
  std::vector<Row> model = RowsOf(TextsOf(before.entries));
  std::vector<ListEdit> edits;
  bool refused = false;
  auto byte = [&](std::size_t i) { return size == 0 ? 0u : static_cast<unsigned>(data[i % size]); };
  for (std::size_t i = 0; i < size % 17; ++i) {
    ListEdit edit{};
    edit.kind = static_cast<ListEdit::Kind>(byte(i * 7) % 6);
    edit.entry = byte(i * 13 + 1) % (model.size() + 3);
    edit.field = byte(i * 5 + 2) % kTextFields;
    edit.to = byte(i * 3 + 3) % (model.size() + 2);
    edit.text = "Edited";
    edit.keep_tail = byte(i * 11 + 4) % 2 != 0;
    refused = !Apply(edit, model) || refused;
    edits.push_back(edit);
    if (refused) break;
  }
  ImportResult edited = EditList(list, edits);
  Require(edited.failed == refused, "refused exactly when an edit names no place it may");
  if (refused) {
    Require(edited.list.empty(), "a refused edit writes no list");
    return 0;
  }
  ReadOutcome after = ReadListFromMemory(edited.list, 1 << 20);
  Require(!after.status, "the edited list converts");
  // A list of no entries left is read as one empty entry, as any is.
  if (model.empty()) model.emplace_back();
  std::vector<Row> records = RowsOf(TextsOf(after.entries));
  Require(records.size() == model.size(), "the records are the model's");
  bool filled = false;
  for (std::size_t e = 0; e < model.size(); ++e) {
    for (std::size_t f = 0; f < kTextFields; ++f) {
      if (!model[e].tail[f]) continue;
      const std::string& text = model[e].texts[f];
      const std::string& record = records[e].texts[f];
      Require(record.starts_with(text), "a text kept with the rest of its line begins its field");
      filled = filled || record.size() > text.size();
      model[e].texts[f] = record;
      model[e].tail[f] = false;
    }
  }
  Require(records == model, "the records are the model's");
  bool warned = false;
  for (const ImportMessage& message : edited.messages) {
    warned = warned || message.kind == ImportKind::kTailInField;
  }
  Require(!filled || warned, "the rest of a line fills a field only with a warning");
  return 0;
}
