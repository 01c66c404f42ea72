/*
 * Decodes and encodes single UTF-8 characters, and finds columns by counting the bytes that start
 * a character. Decoding and encoding keep no state, while the column count carries its last place
 * from call to call.
 */
#include "charset/utf8.h"

Utf8Char DecodeUtf8(const std::uint8_t* from, std::size_t size) {
  std::uint8_t lead = from[0];
  if (lead < 0x80) return {Utf8Char::kValid, lead, 1};
  std::size_t length;
  char32_t code;
  // The second byte's range depends on the lead, which rules out overlong
  // forms, surrogates and code points above U+10FFFF in one test.
  std::uint8_t low = 0x80, high = 0xBF;
  // C0h and C1h could only begin overlong forms, so the leads start at C2h.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {Utf8Char::kInvalid, 0, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    // The end is tested one byte at a time, so E2h 82h alone is incomplete, but E2h 28h is invalid
    // however short the piece.
    if (i == size) return {Utf8Char::kIncomplete, 0, 0};
    std::uint8_t next = from[i];
    if (next < low || next > high) return {Utf8Char::kInvalid, 0, 0};
    // Only the second byte has a narrowed range.
    low = 0x80;
    high = 0xBF;
    code = code << 6 | (next & 0x3F);
  }
  return {Utf8Char::kValid, code, length};
}

void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// `column_` is 1 plus the characters that start before `offset_`; both move together, forwards or
// back. In "éa", offset 2 is column 2, since the second byte of é does not count.
std::uint64_t Utf8Columns::At(std::size_t offset) {
  if (offset > line_.size()) offset = line_.size();
  auto starts_character = [&](std::size_t at) {
    return (static_cast<std::uint8_t>(line_[at]) & 0xC0) != 0x80;
  };
  for (; offset_ < offset; ++offset_) column_ += starts_character(offset_);
  while (offset_ > offset) column_ -= starts_character(--offset_);
  return column_;
}
