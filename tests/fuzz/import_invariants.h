// What the import fuzz targets require of any import: messages that agree
// with the outcome, and a list that converts to exactly the texts given,
// compared as characters and as records decoded from code page 437, each by
// the simplest rule that serves. What composing does to a text is Python's
// to say (tests/fuzz/oracle_tables.h): a text is compared as it is only
// where Python's data says composing leaves it so.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "charset/cp437.h"
#include "charset/utf8.h"
#include "companions/import_types.h"
#include "companions/text_decoding.h"
#include "list/list_entry.h"
#include "tests/doubles/in_process_run.h"
#include "tests/fuzz/oracle_tables.h"
#include "tests/fuzz/require.h"

// The text of an input in its lines, by the plain rule: LF, CR LF and CR
// end a line, and so do CRs in a row with an LF behind them; an end at the
// very end starts no other.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      std::size_t crs = i;
      while (crs < text.size() && text[crs] == '\r') ++crs;
      if (crs > i && crs < text.size() && text[crs] == '\n') i = crs;
      lines.push_back(line);
      line.clear();
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// An input as text: without a UTF-8 byte order mark in front, and without
// the first Ctrl-Z and all behind it, which the converter never reads.
inline std::string TextOf(std::string input) {
  if (input.rfind("\xEF\xBB\xBF", 0) == 0) input.erase(0, 3);
  return input.substr(0, input.find('\x1a'));
}

// Whether composing leaves every character of the UTF-8 `text` as it is,
// by Python's data: none decomposes, and none joins one before it.
inline bool ComposesToItself(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    Utf8Char c = DecodeUtf8(reinterpret_cast<const std::uint8_t*>(text.data()) + i,
                            text.size() - i);
    if (c.kind != Utf8Char::kValid) return true;  // not text: refused whole
    i += c.length;
    if (c.code < 0x300) continue;
    auto nfd_end = kPythonNfd + kPythonNfdCount;
    auto nfd = std::lower_bound(kPythonNfd, nfd_end, c.code,
                                [](const PythonNfd& d, char32_t x) { return d.code < x; });
    if (nfd != nfd_end && nfd->code == c.code) return false;
    if (std::binary_search(kPythonJoining, kPythonJoining + kPythonJoiningCount, c.code)) {
      return false;
    }
  }
  return true;
}

// Whether an import refused its input as UTF-16 without a byte order mark:
// a rule of the input's bytes, which no rule of its text holds to.
inline bool RefusedAsUtf16(const ImportResult& result) {
  return std::any_of(result.messages.begin(), result.messages.end(),
                     [](const ImportMessage& m) { return m.kind == ImportKind::kUtf16NoMark; });
}

// Whether an input begins with a UTF-16 byte order mark, either way round.
inline bool HasUtf16Mark(const std::string& input) {
  return input.rfind("\xFF\xFE", 0) == 0 || input.rfind("\xFE\xFF", 0) == 0;
}

// The code points of valid UTF-8, split at the bytes that are not
// continuation bytes.
inline std::vector<std::string> Characters(const std::string& utf8) {
  std::vector<std::string> out;
  for (char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 || out.empty()) out.emplace_back();
    out.back() += c;
  }
  return out;
}

// `utf8` with each glyph that an MS-DOS screen shows for a control byte
// (U+263A for 01h ... U+2302 for 7Fh) as that control character, as the
// import takes it.
inline std::string AsControls(const std::string& utf8) {
  static const std::vector<std::string> glyphs = [] {
    std::vector<std::string> out;
    const std::string all = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂";
    for (std::size_t i = 0; i < all.size();) {
      std::size_t length = (static_cast<unsigned char>(all[i]) >= 0xE0) ? 3 : 2;
      out.push_back(all.substr(i, length));
      i += length;
    }
    return out;
  }();
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    bool replaced = false;
    for (std::size_t g = 0; g < glyphs.size() && !replaced; ++g) {
      if (utf8.compare(i, glyphs[g].size(), glyphs[g]) == 0) {
        out += static_cast<char>(g < 31 ? g + 1 : 0x7F);
        i += glyphs[g].size();
        replaced = true;
      }
    }
    if (!replaced) out += utf8[i++];
  }
  return out;
}

// The first `count` characters of `utf8`.
inline std::string FirstCharacters(const std::string& utf8, std::size_t count) {
  std::string out;
  std::vector<std::string> characters = Characters(utf8);
  for (std::size_t i = 0; i < count && i < characters.size(); ++i) out += characters[i];
  return out;
}

// The eight texts of `entry`, decoded from code page 437 into UTF-8.
inline std::vector<std::string> DecodedTexts(const ListEntry& entry) {
  std::vector<std::string> texts;
  for (const TextField& field : TextFieldsOf(entry)) {
    std::string text;
    for (std::size_t i = 0; i < field.length; ++i) AppendCp437AsUtf8(field.chars[i], text);
    texts.push_back(text);
  }
  return texts;
}

// Requires that the list an import made converts to entries that hold
// `texts` (eight per entry), each cut to its field; a text that composing
// changes, or one that `loose` marks, is held to its place alone.
inline void RequireConvertsTo(const std::string& list, const std::vector<std::string>& texts,
                              const std::vector<bool>& loose = {}) {
  ReadOutcome read = ReadListFromMemory(list, 1 << 20);
  Require(!read.status, "the list made converts");
  std::size_t entries = texts.empty() ? 1 : (texts.size() + 7) / 8;
  Require(read.entries.size() == entries, "one entry per eight texts");
  for (std::size_t e = 0; e < read.entries.size(); ++e) {
    std::vector<std::string> got = DecodedTexts(read.entries[e]);
    std::array<TextField, kTextFields> fields = TextFieldsOf(read.entries[e]);
    for (std::size_t f = 0; f < kTextFields; ++f) {
      std::size_t i = e * 8 + f;
      if (i < texts.size() && !ComposesToItself(texts[i])) continue;
      if (i < loose.size() && loose[i]) continue;
      std::string wanted =
          i < texts.size() ? FirstCharacters(AsControls(texts[i]), fields[f].capacity) : "";
      Require(got[f] == wanted, "each text arrives, cut to its field");
    }
  }
}

// Requires that the messages have places and that the import failed exactly
// when one of them is an error; returns whether it failed.
inline bool RequireMessagesAgree(const ImportResult& result) {
  bool any_error = false;
  for (const ImportMessage& message : result.messages) {
    Require(message.at.line >= 1 && message.at.column >= 1, "positions count from 1");
    any_error = any_error || message.error;
  }
  Require(any_error == result.failed, "an import fails exactly when it says an error");
  Require(!result.failed || result.list.empty(), "a refused input makes no list");
  return result.failed;
}
