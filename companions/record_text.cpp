/*
 * Turns the fixed fields of a record into list lines, JSON or CSV, and tells what in a record
 * those forms would lose. The functions walk the fields in the order TextFieldsOf gives them, and
 * the writers read each text through TextOf, so a length byte past the capacity shortens the
 * output without a word. FaultOf and LooksLikeRecordFile compare the length byte itself; no writer
 * calls them, so a caller that must know of a bad field asks first.
 */
#include "companions/record_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "charset/cp437.h"
#include "charset/utf8.h"
#include "list/list_bytes.h"

std::string_view TextOf(const TextField& field) {
  // A length byte of 70 in a field of 63 gives 63 bytes. The view copies nothing, so it lasts only
  // as long as the bytes behind `field.chars`.
  std::size_t length = field.length < field.capacity ? field.length : field.capacity;
  return {reinterpret_cast<const char*>(field.chars), length};
}

FieldFault FaultOf(const TextField& field) {
  // Tested first, because TextOf hides the excess: an overlong field that also holds a CR is
  // reported as kTooLong.
  if (field.length > field.capacity) return FieldFault::kTooLong;
  for (char c : TextOf(field)) {
    auto byte = static_cast<std::uint8_t>(c);
    if (byte == kCr) return FieldFault::kHoldsCr;
    if (byte == kEndMark) return FieldFault::kHoldsEndMark;
  }
  return FieldFault::kNone;
}

void AppendAsList(const ListEntry& entry, std::string& out) {
  for (const TextField& field : TextFieldsOf(entry)) {
    out += TextOf(field);
    out += "\r\n";
  }
}

Json EntryAsJson(const ListEntry& entry) {
  Json object;
  for (const TextField& field : TextFieldsOf(entry)) {
    object[field.label] = JsonText(TextOf(field), TextCoding::kCp437);
  }
  object["value"] = ValueOf(entry);
  return object;
}

void AppendCsvHeader(std::string& out, char separator) {
  static const ListEntry empty{};
  bool first = true;
  for (const TextField& field : TextFieldsOf(empty)) {
    if (!std::exchange(first, false)) out += separator;
    out += field.label;
  }
  out += "\r\n";
}

void AppendAsCsv(const ListEntry& entry, std::string& out, char separator) {
  bool first = true;
  // A record of empty texts begins with a quoted empty cell, so that its
  // row is no blank row, which the import skips.
  bool empty = true;
  for (const TextField& field : TextFieldsOf(entry)) empty = empty && TextOf(field).empty();
  for (const TextField& field : TextFieldsOf(entry)) {
    bool leading = std::exchange(first, false);
    if (!leading) out += separator;
    std::string cell;
    for (char c : TextOf(field)) AppendUtf8(Cp437GlyphOf(static_cast<std::uint8_t>(c)), cell);
    // Both separators call for quotes, whichever one parts the row. The cell a"b is written as
    // "a""b".
    bool quoted = cell.find_first_of(",;\"") != std::string::npos ||
                  (!cell.empty() && (cell.front() == ' ' || cell.back() == ' ' ||
                                     cell.front() == '\t' || cell.back() == '\t')) ||
                  (empty && leading);
    if (!quoted) {
      out += cell;
      continue;
    }
    out += '"';
    for (char c : cell) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
}

void AppendFieldsAsJson(std::string& out) {
  static const ListEntry empty{};
  JsonArrayLines fields;
  fields.Begin(out);
  for (const TextField& field : TextFieldsOf(empty)) {
    fields.Add(Json{{"name", field.label}, {"capacity", field.capacity}}, out);
  }
  fields.End(out);
}

BeyondTheTexts BeyondTheTextsOf(const ListEntry& entry) {
  BeyondTheTexts beyond;
  for (const TextField& field : TextFieldsOf(entry)) {
    // A full or overlong field has nothing behind its text, and for an overlong one the range
    // below would start past its end.
    if (field.length < field.capacity &&
        std::any_of(field.chars + field.length, field.chars + field.capacity,
                    [](std::uint8_t byte) { return byte != 0; })) {
      beyond.behind.push_back(field.label);
    }
  }
  beyond.value = ValueOf(entry);
  beyond.spare = std::any_of(std::begin(entry.Spare), std::end(entry.Spare),
                             [](std::uint8_t byte) { return byte != 0; });
  return beyond;
}

bool LooksLikeRecordFile(std::string_view bytes) {
  if (bytes.empty() || bytes.size() % sizeof(ListEntry) != 0) return false;
  for (std::size_t at = 0; at < bytes.size(); at += sizeof(ListEntry)) {
    ListEntry entry;
    // Copied out, since `bytes` need not be aligned for a ListEntry.
    std::memcpy(&entry, bytes.data() + at, sizeof entry);
    for (const TextField& field : TextFieldsOf(entry)) {
      if (field.length > field.capacity) return false;
    }
  }
  return true;
}
