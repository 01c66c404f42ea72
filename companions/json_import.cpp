// The JSON import, parsed by nlohmann's JSON library through its event
// interface, so that each message can name its place in the JSON text and
// memory stays a small multiple of the input.
#include "companions/json_import.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "charset/shown_text.h"
#include "companions/json_places.h"
#include "companions/list_builder.h"
#include "companions/text_decoding.h"
#include "companions/messages.h"
#include "list/list_entry.h"

namespace {

using Json = nlohmann::json;

// Gathers one object's fields in fields_ and hands them to the builder at the closing brace. An
// error returns false and ends the parse, while a warning lets it go on. field_ means something
// only while depth_ is 2, as it keeps its last value when an entry closes.
class JsonImport final : public nlohmann::json_sax<Json> {
 public:
  JsonImport(const JsonText& json, const TextImport& how)
      : places_(json), builder_(how.substitute, how.own), any_count_(how.any_count) {}

  ImportResult Run() {
    Json::sax_parse(places_.begin(), places_.end(), this);
    if (!builder_.failed() && !seen_array_) {
      builder_.TellError(ImportKind::kNotJson, {1, 1}, "no JSON value");
    } else if (!builder_.failed() && entries_ == 0) {
      // An array without entries, [], is no error: it makes an empty list with this warning.
      builder_.TellWarning(ImportKind::kEmptyInput, {1, 1},
                           "no entries, so the list is empty: " + EmptyListWords());
    }
    ImportResult result = builder_.Finish();
    result.entries = entries_;
    return result;
  }

  // A script's null is an empty field, and its number the number's text.
  bool null() override {
    if (depth_ != 2) return Value("null", false, true);
    std::size_t at = StartOfWord();
    if (field_ == kValueField) {
      Note(ImportKind::kNullAsEmpty, at, Where() + "value is null, taken as 0");
      return true;
    }
    Note(ImportKind::kNullAsEmpty, at,
         Where() + FieldLabel(field_) + " is null, taken as an empty field");
    fields_[field_].clear();
    field_at_[field_] = at;
    return true;
  }
  bool boolean(bool) override { return Value("true or false", false, true); }
  bool number_integer(number_integer_t value) override {
    if (TextNumber()) return true;
    // A negative value becomes a huge one in the cast, but `fits` is then false and Number refuses
    // it without using it.
    return Number(value >= 0 && value <= 0xFFFF, static_cast<std::uint64_t>(value));
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (TextNumber()) return true;
    return Number(value <= 0xFFFF, value);
  }
  bool number_float(number_float_t value, const string_t&) override {
    if (TextNumber()) return true;
    // 1.0 and 1e3 are whole numbers too.
    bool whole = std::floor(value) == value && value >= 0 && value <= 0xFFFF;
    // The cast is made only for a value found to be in range, as a double beyond the integer type
    // has no defined conversion.
    return Number(whole, whole ? static_cast<std::uint64_t>(value) : 0);
  }
  bool binary(binary_t&) override { return Value("binary data", false); }

  bool string(string_t& text) override {
    if (depth_ != 2) return Value("a string", false);
    if (field_ == kValueField) {
      return Fail(ImportKind::kBadValue, key_at_, Where() + "value must be a number");
    }
    std::size_t at = StartOfString();
    fields_[field_] = text;
    field_at_[field_] = at;
    return true;
  }

  bool start_object(std::size_t) override {
    if (depth_ != 1) return Value("an object", false);
    // Counted at the opening brace, so entries_ is the number, from 1, of the entry being read,
    // and the one past kTableSlots is refused before its keys are read.
    if (++entries_ > kTableSlots && !any_count_) {
      return Fail(ImportKind::kTooMany, furthest() - 1,
                  EntryPlace(kTableSlots + 1) + ": " + ListLimit());
    }
    depth_ = 2;
    seen_ = 0;
    // A key left out must give an empty field, not the text of the entry before.
    fields_ = {};
    return true;
  }

  bool key(string_t& name) override {
    key_at_ = StartOfString();
    // Stands for an unknown key until a name matches; the index of "value" lies beyond it.
    field_ = kTextFields;
    for (std::size_t i = 0; i < kTextFields; ++i) {
      if (name == FieldLabel(i)) field_ = i;
    }
    if (name == "value") field_ = kValueField;
    if (field_ == kTextFields) {
      return Fail(ImportKind::kUnknownKey, key_at_,
                  Where() + "unknown key \"" + ShownText(name) +
                      "\"; the keys are name, line2 to line8 and value");
    }
    if (seen_ & 1u << field_) {
      return Fail(ImportKind::kDuplicateKey, key_at_,
                  Where() + "\"" + name + "\" is given twice");
    }
    seen_ |= 1u << field_;
    return true;
  }

  bool end_object() override {
    depth_ = 1;
    // Each text field is handed over by its index, whatever the order of the keys and whether it
    // was given or not.
    for (std::size_t i = 0; i < kTextFields; ++i) {
      std::size_t quote = field_at_[i];
      builder_.AddText(fields_[i], entries_, i, [&](std::size_t offset) {
        return Position(places_.ByteOfString(quote, offset));
      });
    }
    return true;
  }

  bool start_array(std::size_t) override {
    if (depth_ != 0) return Value("an array", false);
    depth_ = 1;
    seen_array_ = true;
    return true;
  }

  bool end_array() override {
    depth_ = 0;
    return true;
  }

  bool parse_error(std::size_t byte, const std::string&,
                   const nlohmann::detail::exception& failure) override {
    // Within an entry, Fail adds the entry's number and the text field of the last key to this
    // error too.
    return Fail(ImportKind::kNotJson, byte > 0 ? byte - 1 : 0,
                "not valid JSON: " + JsonErrorWords(failure));
  }

 private:
  // One more than kTextFields, which key() uses for an unknown key, so that `field_ < kTextFields`
  // holds for text fields alone.
  static constexpr std::size_t kValueField = kTextFields + 1;

  std::size_t furthest() const { return places_.furthest(); }
  std::size_t StartOfString() const { return places_.StartOfString(); }
  std::size_t StartOfWord() const { return places_.StartOfWord(); }
  InputPosition Position(std::size_t offset) { return places_.Position(offset); }

  std::string Where() const { return EntryPlace(entries_) + ": "; }

  bool Fail(ImportKind kind, std::size_t offset, std::string text) {
    // The place is worked out inside the callback, so only if the builder calls for the message.
    // The callback moves `text` away and so is good for one call only.
    builder_.TellIfShown(true, [&] {
      ImportMessage message;
      message.kind = kind;
      message.at = Position(offset);
      if (depth_ == 2) {
        message.entry = entries_;
        if (field_ < kTextFields) message.field = field_;
      }
      message.text = std::move(text);
      return message;
    });
    return false;
  }

  // A value that is not what its place wants. Strings end where the parser
  // stands; other values are named by their key or their array.
  bool Value(const char* what, bool is_number, bool is_word = false) {
    if (depth_ == 0) {
      return Fail(ImportKind::kNotDumpJson, 0,
                  std::string("the JSON is ") + what +
                      ", not an array of entries as bbslist-dump --format json writes");
    }
    if (depth_ == 1) {
      // A brace or bracket just taken lies one byte back, while a number or a word has to be
      // traced to its start.
      std::size_t at = is_word ? StartOfWord() : furthest() - 1;
      if (std::string_view(what) == "a string") at = StartOfString();
      // start_object has not counted this value, hence the + 1: the 5 in [5] is called entry 1.
      return Fail(ImportKind::kNotDumpJson, at,
                  EntryPlace(entries_ + 1) + " is " + what + ", not an object");
    }
    if (field_ == kValueField) {
      return Fail(ImportKind::kBadValue, key_at_,
                  Where() + "value must be a whole number from 0 to 65535, not " +
                      (is_number ? std::string(places_.Word()) : std::string(what)));
    }
    // Of what JSON text can hold, only true, false, an object or an array gets here: null, strings
    // and numbers in a text field are dealt with before.
    return Fail(ImportKind::kBadValue, key_at_,
                Where() + FieldLabel(field_) + " must be a string, not " + what);
  }

  // A number given for a text field, which is then the number as the JSON
  // writes it; false where the number is not in a text field.
  bool TextNumber() {
    // Without the test of depth_, the 5 in [5] would be taken for a name, as field_ starts at 0.
    if (depth_ != 2 || field_ >= kTextFields) return false;
    std::size_t at = StartOfWord();
    // Copied from the JSON, not made from the parsed value: 1.50 stays "1.50".
    std::string text(places_.Word());
    Note(ImportKind::kNumberAsText, at,
         Where() + FieldLabel(field_) + " is the number " + text +
             ", not a string: it is written as that text");
    fields_[field_] = std::move(text);
    field_at_[field_] = at;
    return true;
  }

  // A warning about what is at `offset`, in the entry and field being read.
  void Note(ImportKind kind, std::size_t offset, std::string text) {
    // Called only from within an entry, so field_ is used here without the test of depth_ that
    // Fail makes.
    builder_.TellIfShown(false, [&] {
      ImportMessage message;
      message.kind = kind;
      message.at = Position(offset);
      message.entry = entries_;
      if (field_ < kTextFields) message.field = field_;
      message.text = std::move(text);
      return message;
    });
  }

  bool Number(bool fits, std::uint64_t value) {
    // For "value", 70000 is an error, 300 brings a warning and is dropped, and 0 passes without a
    // word.
    if (depth_ != 2 || field_ != kValueField || !fits) return Value("a number", true, true);
    if (value != 0) {
      builder_.TellIfShown(false, [&] {
        ImportMessage message;
        message.kind = ImportKind::kValueDropped;
        message.at = Position(key_at_);
        message.entry = entries_;
        message.text = Where() + "value is " + std::to_string(value) +
                       ", which a list cannot carry: the converter writes 0";
        return message;
      });
    }
    return true;
  }

  JsonPlaces places_;
  ListBuilder builder_;
  bool any_count_;
  int depth_ = 0;  // 0: the top, 1: in the array, 2: in an entry
  bool seen_array_ = false;
  std::size_t entries_ = 0;
  std::size_t field_ = 0;
  std::size_t key_at_ = 0;
  unsigned seen_ = 0;
  std::array<std::string, kTextFields> fields_;
  // Where each field's value begins in the JSON, kept until the closing brace, when the parser has
  // long moved on.
  std::array<std::size_t, kTextFields> field_at_{};
};

}  // namespace

ImportResult ImportJson(std::string_view input, const TextImport& how) {
  JsonText json = DecodeJsonText(input);
  if (json.fault) {
    // A builder without the caller's options will do, as it carries this one message and no text.
    ListBuilder builder;
    builder.Tell(*json.fault);
    return builder.Finish();
  }
  return JsonImport(json, how).Run();
}

// Looks no further than the first two characters that are not white space: "[ {" and "[]" pass,
// "[1" and "[" do not. The rest is not parsed, so an array of objects with other keys passes too,
// and its errors are left to the import.
bool LooksLikeDumpJson(std::string_view input) {
  JsonText json = DecodeJsonText(input);
  std::string_view text = json.text;
  std::size_t at = text.find_first_not_of(" \t\r\n");
  if (at == text.npos || text[at] != '[') return false;
  at = text.find_first_not_of(" \t\r\n", at + 1);
  return at != text.npos && (text[at] == '{' || text[at] == ']');
}
