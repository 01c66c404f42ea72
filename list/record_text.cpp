/*
 * Turns list entries back into list lines or JSON, and tells whether a field's text can stand as
 * one line. The entry writers walk TextFieldsOf and take each text through TextOf, which cuts a
 * length beyond the capacity. The writers append to the caller's string and clear nothing.
 */
#include "list/record_text.h"

#include "list/cp437.h"
#include "list/list_bytes.h"

std::string_view TextOf(const TextField& field) {
  std::size_t length = field.length < field.capacity ? field.length : field.capacity;
  return {reinterpret_cast<const char*>(field.chars), length};
}

FieldFault FaultOf(const TextField& field) {
  // Tested first, as TextOf cuts such a length and the loop would not show it.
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
    // A CR or Ctrl-Z in the text goes out unchanged and would end the line early when read back;
    // FaultOf finds both.
    out += TextOf(field);
    out += "\r\n";
  }
}

void AppendJsonString(std::string_view text, TextCoding coding, std::string& out) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    auto byte = static_cast<std::uint8_t>(c);
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else if (byte >= 0x80 && coding == TextCoding::kCp437) {
          AppendCp437AsUtf8(byte, out);
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendAsJson(const ListEntry& entry, std::string& out) {
  out += '{';
  for (const TextField& field : TextFieldsOf(entry)) {
    out += '"';
    out += field.label;
    out += "\": ";
    AppendJsonString(TextOf(field), TextCoding::kCp437, out);
    out += ", ";
  }
  out += "\"value\": ";
  out += std::to_string(ValueOf(entry));
  out += '}';
}

void AppendFieldsAsJson(std::string& out) {
  static const ListEntry empty{};
  out += '[';
  for (const TextField& field : TextFieldsOf(empty)) {
    // Relies on `out` coming in empty: its size is then 1 before the first object, which gets no
    // comma.
    out += out.size() > 1 ? ",\n  " : "\n  ";
    out += "{\"name\": \"";
    out += field.label;
    out += "\", \"capacity\": " + std::to_string(field.capacity) + "}";
  }
  out += "\n]\n";
}
