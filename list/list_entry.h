// One entry of the list as the 512-byte record that BBSLIST.INF holds.
//
// The bytes of a ListEntry in memory are exactly the bytes of a record: the
// reader fills them in place and the writer writes them unchanged. Every
// field is made of single bytes, so the layout has no padding and is the same
// on every compiler and byte order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// A text of at most N one-byte characters: a length byte, then room for N
// characters. Bytes behind the text stay zero in every record we make.
template <std::size_t N>
struct ShortText {
  std::uint8_t length;
  std::uint8_t chars[N];
};

struct ListEntry {
  ShortText<20> Name;
  ShortText<14> Line2;
  ShortText<20> Line3;
  ShortText<14> Line4;
  ShortText<7> Line5;
  ShortText<80> Line6;
  ShortText<80> Line7;
  ShortText<80> Line8;
  std::uint8_t Value[2];  // 16-bit, little-endian, always 0
  std::uint8_t Spare[187];
};

inline constexpr std::size_t kRecordSize = 512;
// The most entries a list may hold: the slots of the MS-DOS programs' table.
inline constexpr std::size_t kTableSlots = 512;

static_assert(sizeof(ListEntry) == kRecordSize);
static_assert(offsetof(ListEntry, Line2) == 21);
static_assert(offsetof(ListEntry, Line6) == 80);
static_assert(offsetof(ListEntry, Value) == 323);
static_assert(offsetof(ListEntry, Spare) == 325);

// Calls `visit(label, field)` for each of the eight text fields of `entry`
// in record order, with the field's own ShortText type, so that code
// reading or writing fields keeps each field's capacity. The labels, "name"
// and "line2" to "line8", are what the tools call the fields.
template <class Entry, class Visit>
void ForEachTextField(Entry& entry, Visit&& visit) {
  visit("name", entry.Name);
  visit("line2", entry.Line2);
  visit("line3", entry.Line3);
  visit("line4", entry.Line4);
  visit("line5", entry.Line5);
  visit("line6", entry.Line6);
  visit("line7", entry.Line7);
  visit("line8", entry.Line8);
}

inline constexpr std::size_t kTextFields = 8;

// One text field of an entry seen without its type: what tools that read
// records back need to go over the eight fields in order.
struct TextField {
  const char* label;  // "name", "line2" ... "line8"
  std::uint8_t length;
  const std::uint8_t* chars;
  std::size_t capacity;
};

// The eight text fields of `entry`, in record order.
inline std::array<TextField, kTextFields> TextFieldsOf(const ListEntry& entry) {
  std::array<TextField, kTextFields> fields{};
  std::size_t i = 0;
  ForEachTextField(entry, [&](const char* label, const auto& text) {
    fields[i++] = {label, text.length, text.chars, sizeof text.chars};
  });
  return fields;
}

// The label and the capacity of text field `field`, from 0 for the name to
// 7 for line8: what tools that name a field say of it.
inline const TextField& FieldFacts(std::size_t field) {
  static const ListEntry empty{};
  static const std::array<TextField, kTextFields> fields = TextFieldsOf(empty);
  return fields[field];
}
inline const char* FieldLabel(std::size_t field) { return FieldFacts(field).label; }
inline std::size_t FieldCapacity(std::size_t field) { return FieldFacts(field).capacity; }

// Reads the 16-bit little-endian Value.
inline std::uint16_t ValueOf(const ListEntry& entry) {
  return static_cast<std::uint16_t>(entry.Value[0] | entry.Value[1] << 8);
}

// Stores `value` into a 16-bit little-endian field.
inline void SetValue(ListEntry& entry, std::uint16_t value) {
  entry.Value[0] = static_cast<std::uint8_t>(value & 0xFF);
  entry.Value[1] = static_cast<std::uint8_t>(value >> 8);
}
