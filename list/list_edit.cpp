#include "list/list_edit.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "list/list_bytes.h"
#include "list/list_entry.h"
#include "list/list_reader.h"

namespace {

// One line of an entry, as the file holds it.
struct Line {
  std::string text;
  std::string end;       // CR, CR LF, or nothing at the end of the file
  bool there = false;    // the file holds it; the end of the list cut the rest off
};

using Entry = std::vector<Line>;  // eight lines

struct Parsed {
  std::vector<Entry> entries;
  std::string tail;  // the end mark and the bytes behind it
};

// The entries of `list`, through the converter's own line reader.
Parsed Parse(std::string_view list) {
  Parsed parsed;
  auto bytes = reinterpret_cast<const std::uint8_t*>(list.data());
  ListReader reader(std::span<const std::uint8_t>(bytes, list.size()));
  for (;;) {
    Entry entry(kTextFields);
    ListEntry scratch;
    std::size_t f = 0;
    ForEachTextField(scratch, [&](const char*, auto& field) {
      std::uint64_t start = reader.position();
      LineInfo info = reader.ReadLine(field);
      std::uint64_t next = reader.position();
      Line& line = entry[f++];
      line.text = list.substr(start, info.length);
      line.end = list.substr(start + info.length, next - start - info.length);
      line.there = info.length > 0 || info.end == LineEnd::kCr;
    });
    parsed.entries.push_back(std::move(entry));
    if (reader.AtEnd()) break;
  }
  parsed.tail = list.substr(reader.position());
  return parsed;
}

std::string Serialize(std::vector<Entry>& entries, const std::string& tail) {
  std::string out;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    bool last_entry = e + 1 == entries.size();
    Entry& entry = entries[e];
    // An entry that is no longer last needs all its lines, each ended.
    std::size_t lines = kTextFields;
    if (last_entry) {
      while (lines > 0 && !entry[lines - 1].there) --lines;
    }
    for (std::size_t f = 0; f < lines; ++f) {
      Line& line = entry[f];
      bool last_line = last_entry && f + 1 == lines;
      if (line.end.empty() && !last_line) line.end = "\r\n";
      out += line.text;
      out += line.end;
    }
  }
  return out + tail;
}

// The entry number `edit` gives that a list of `count` entries lacks, if
// any: an insert may name the place after the last.
std::optional<std::size_t> MissingEntry(const ListEdit& edit, std::size_t count) {
  using enum ListEdit::Kind;
  if (edit.kind == kCutAll) return std::nullopt;
  std::size_t last = edit.kind == kInsert ? count + 1 : count;
  if (edit.entry < 1 || edit.entry > last) return edit.entry;
  if (edit.kind == kMove && (edit.to < 1 || edit.to > count)) return edit.to;
  return std::nullopt;
}

// Cuts line `field` of `entry` to its field, as the converter cuts it.
void Cut(Entry& entry, std::size_t field) {
  std::string& text = entry[field].text;
  text.resize(std::min(text.size(), FieldCapacity(field)));
}

}  // namespace

ImportResult EditList(std::string_view list, const std::vector<ListEdit>& edits,
                      bool substitute) {
  ListBuilder builder(substitute);
  Parsed parsed = Parse(list);
  // An empty list is one entry, as the converter reads it, with no line.
  std::vector<Entry>& entries = parsed.entries;
  std::uint64_t number = 0;
  for (const ListEdit& edit : edits) {
    InputPosition at{++number, 1};
    std::string what = "edit " + std::to_string(number) + ": ";
    if (std::optional<std::size_t> missing = MissingEntry(edit, entries.size())) {
      builder.Fail(ImportKind::kNoSuchEntry, at,
                   what + "the list has no entry " + std::to_string(*missing));
      continue;
    }
    if (edit.field >= kTextFields) {
      builder.Fail(ImportKind::kNoSuchEntry, at,
                   what + "an entry has no field " + std::to_string(edit.field + 1));
      continue;
    }
    switch (edit.kind) {
      case ListEdit::Kind::kSetText: {
        // The text goes through the import's encoding; its line there is
        // taken without the line end the builder gives it.
        ListBuilder encoder(substitute);
        encoder.AddText(edit.text, edit.entry, edit.field, [at](std::size_t offset) {
          return InputPosition{at.line, offset + 1};
        });
        ImportResult encoded = encoder.Finish();
        for (ImportMessage& message : encoded.messages) {
          message.text = what + message.text;
          builder.Say(std::move(message));
        }
        if (encoded.failed) break;
        Entry& entry = entries[edit.entry - 1];
        entry[edit.field].text = encoded.list.substr(0, encoded.list.size() - 2);
        for (std::size_t f = 0; f <= edit.field; ++f) entry[f].there = true;
        break;
      }
      case ListEdit::Kind::kCut:
        Cut(entries[edit.entry - 1], edit.field);
        break;
      case ListEdit::Kind::kCutAll:
        for (Entry& entry : entries) {
          for (std::size_t f = 0; f < kTextFields; ++f) Cut(entry, f);
        }
        break;
      case ListEdit::Kind::kInsert: {
        Entry fresh(kTextFields);
        for (Line& line : fresh) line.there = true;
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(edit.entry - 1),
                       std::move(fresh));
        break;
      }
      case ListEdit::Kind::kDelete:
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(edit.entry - 1));
        break;
      case ListEdit::Kind::kMove: {
        Entry moved = std::move(entries[edit.entry - 1]);
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(edit.entry - 1));
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(edit.to - 1),
                       std::move(moved));
        break;
      }
    }
  }
  ImportResult result = builder.Finish();
  if (!result.failed) result.list = Serialize(entries, parsed.tail);
  return result;
}
