/*
 * Reads a JSON object of substitutes into a table in one pass of nlohmann's event parser. The
 * input is decoded first; the parser then reads it through JsonPlaces, so that each event can tell
 * where its token stands. key() keeps the character and its place, and the event of the value
 * behind it uses both, to store the substitute or to name the fault. An event that returns false
 * stops the parser, so a reading tells of one error at most. Whether it failed is asked of the
 * builder, which may also hold an earlier error.
 */
#include "companions/json_substitutes.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "charset/cp437.h"
#include "charset/nfc.h"
#include "charset/shown_text.h"
#include "charset/utf8.h"
#include "companions/json_places.h"
#include "list/list_bytes.h"

namespace {

using Json = nlohmann::json;

// `text`, valid UTF-8, as composed characters.
std::vector<char32_t> Composed(std::string_view text) {
  // Each character goes in with its byte offset, which Compose takes along but which is dropped
  // here. A base letter and its mark come out as one code: O and U+0308 make U+00D6, so a key
  // written that way still counts as one character.
  std::vector<PlacedCharacter> characters;
  for (std::size_t i = 0; i < text.size();) {
    Utf8Char c = DecodeUtf8(reinterpret_cast<const std::uint8_t*>(text.data()) + i,
                            text.size() - i);
    characters.push_back({c.code, i});
    i += c.length;
  }
  Compose(characters);
  std::vector<char32_t> codes;
  for (const PlacedCharacter& c : characters) codes.push_back(c.code);
  return codes;
}

// An array or an object as a value is refused where it starts, so depth_ stays at 0 or 1,
// end_object() can set it to 0 outright, and end_array() is not reached.
class SubstitutesReader final : public nlohmann::json_sax<Json> {
 public:
  SubstitutesReader(const JsonText& json, std::string source, ListBuilder& builder)
      : places_(json), builder_(builder) {
    read_.source = std::move(source);
  }

  // The parser's own result can be ignored, since an event that refuses has told the builder why.
  // The table is moved out, so a reader runs once.
  std::optional<OwnSubstitutes> Run() {
    Json::sax_parse(places_.begin(), places_.end(), this);
    if (!builder_.failed() && !seen_object_) Fail(0, "no JSON value");
    if (builder_.failed()) return std::nullopt;
    return std::move(read_);
  }

  bool null() override { return Value("null"); }
  bool boolean(bool) override { return Value("true or false"); }
  bool number_integer(number_integer_t) override { return Value("a number"); }
  bool number_unsigned(number_unsigned_t) override { return Value("a number"); }
  bool number_float(number_float_t, const string_t&) override { return Value("a number"); }
  bool binary(binary_t&) override { return Value("binary data"); }
  bool start_array(std::size_t) override { return Value("an array"); }
  bool end_array() override { return true; }

  bool start_object(std::size_t) override {
    if (depth_ != 0) return Value("an object");
    depth_ = 1;
    seen_object_ = true;
    return true;
  }
  bool end_object() override {
    depth_ = 0;
    return true;
  }

  // The place must be taken now, while the parser stands just behind the key's closing quote. The
  // check for a key given twice comes after composing, so a letter written whole and the same
  // letter written with a separate mark count as one key.
  bool key(string_t& name) override {
    key_at_ = places_.StartOfString();
    std::vector<char32_t> codes = Composed(name);
    if (codes.size() != 1) {
      std::string words = "the key ";
      words.append(ShownText(name))
          .append(codes.empty() ? " is no character" : " is several characters")
          .append(": each key is the one character that its value stands for");
      return Fail(key_at_, std::move(words));
    }
    code_ = codes[0];
    if (read_.table.contains(code_)) {
      return Fail(key_at_, DescribeCharacter(code_) + " is given twice");
    }
    return true;
  }

  // An error is placed at the opening quote of the value, not at the character within it.
  bool string(string_t& text) override {
    if (depth_ != 1) return Value("a string");
    std::size_t at = places_.StartOfString();
    for (char32_t c : Composed(text)) {
      // The test for no byte must come first, as the others read the byte. Glyphs are caught as
      // well as the controls themselves: U+266A is 0Dh in code page 437, so it counts as a CR.
      std::optional<std::uint8_t> byte = Cp437FromUnicode(c);
      const char* why = !byte              ? "which code page 437 has no form for"
                        : *byte == kCr     ? "a CR, which would end the line"
                        : *byte == kLf     ? "an LF, which editors take as a line end"
                        : *byte == kEndMark ? "a Ctrl-Z, which would end the list"
                                           : nullptr;
      if (why != nullptr) {
        return Fail(at, "the substitute for " + DescribeCharacter(code_) + " holds " +
                            DescribeCharacter(c) + ", " + why);
      }
    }
    // The entry is stored in spite of the warning, so that the same key given again is still
    // found.
    if (Cp437FromUnicode(code_)) {
      // Written as it is, so the substitute is never taken.
      builder_.TellWarning(ImportKind::kNeedsNoSubstitute, places_.Position(key_at_),
                           DescribeCharacter(code_) + " has a form in code page 437 and is written "
                           "as it is: its substitute here is never used");
    }
    // An empty string passes the checks above and is stored as it is: its character is then left
    // out of the list.
    std::string composed;
    for (char32_t c : Composed(text)) AppendUtf8(c, composed);
    read_.table[code_] = std::move(composed);
    return true;
  }

  bool parse_error(std::size_t byte, const std::string&,
                   const nlohmann::detail::exception& failure) override {
    // The library counts bytes from 1 and the places from 0: its byte 5 is offset 4, and its 0
    // stays 0.
    return Fail(byte > 0 ? byte - 1 : 0, "not valid JSON: " + JsonErrorWords(failure));
  }

 private:
  bool Fail(std::size_t offset, std::string text) {
    builder_.TellError(ImportKind::kBadValue, places_.Position(offset), std::move(text));
    return false;
  }

  // A value that its place does not take.
  bool Value(const char* what) {
    // At the top the value stands for the whole input, and no key has been read to name; inside
    // the object, key_at_ and code_ belong to the key just read.
    if (depth_ == 0) {
      return Fail(0, std::string("the substitutes are ") + what +
                         ", not an object such as {\"\xe2\x82\xac\": \"EUR\"}");
    }
    return Fail(key_at_, "the substitute for " + DescribeCharacter(code_) +
                             " must be a string, not " + what);
  }

  JsonPlaces places_;
  ListBuilder& builder_;
  OwnSubstitutes read_;
  int depth_ = 0;  // 0: the top, 1: in the object
  bool seen_object_ = false;
  std::size_t key_at_ = 0;
  char32_t code_ = 0;
};

}  // namespace

std::optional<OwnSubstitutes> ReadSubstitutes(std::string_view json, std::string source,
                                              ListBuilder& builder) {
  JsonText text = DecodeJsonText(json);
  if (text.fault) {
    builder.Tell(*text.fault);
    return std::nullopt;
  }
  // The reader looks into `text`, which has to live until Run returns.
  return SubstitutesReader(text, std::move(source), builder).Run();
}
