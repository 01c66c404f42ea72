/*
 * Reads a JSON array of edits into ListEdit values, one object at a time, as the parser reports
 * its events. A key sets key_, the value after it goes to edit_, op_ or field_, and the closing
 * brace checks the keys met against the table of kinds before the edit joins the list. That check
 * waits for the brace because "op" may come after the other keys. An error is put in the caller's
 * builder and a false return stops the parser; the edits read before it are then dropped.
 */
#include "companions/json_edits.h"

#include <array>
#include <bit>
#include <cmath>
#include <string>

#include "charset/shown_text.h"
#include "companions/json_places.h"
#include "list/list_entry.h"

namespace {

using Json = nlohmann::json;

// The keys an edit may have, and which each kind of edit takes.
enum Key : unsigned { kOp = 1, kEntry = 2, kField = 4, kText = 8, kTo = 16, kKeepTail = 32 };
// In the order of the bits of Key: index i names the bit 1 << i, so kField, 4, is index 2. A key
// added to one must take the same place in the other.
constexpr std::array<const char*, 6> kKeyNames = {"op", "entry", "field", "text", "to",
                                                  "keep-tail"};

struct Kind {
  const char* name;
  ListEdit::Kind kind;
  unsigned keys;      // besides "op"
  unsigned optional = 0;  // of those, the ones it may go without
};
// The optional key of set stands in its `keys` as well, which is what allows it; the last column
// only keeps it from being demanded.
constexpr Kind kKinds[] = {
    {"set", ListEdit::Kind::kSetText, kEntry | kField | kText | kKeepTail, kKeepTail},
    {"cut", ListEdit::Kind::kCut, kEntry | kField},
    {"cut-all", ListEdit::Kind::kCutAll, 0},
    {"insert", ListEdit::Kind::kInsert, kEntry},
    {"delete", ListEdit::Kind::kDelete, kEntry},
    {"move", ListEdit::Kind::kMove, kEntry | kTo},
};

// The keys of `keys` as a person lists them.
std::string Named(unsigned keys) {
  std::string out;
  for (std::size_t i = 1; i < kKeyNames.size(); ++i) {
    if (!(keys & 1u << i)) continue;
    // What `keys` holds beyond bit i; zero means that this name is the last. For keys 14 the
    // result is "entry", "field" and "text": at i = 3 the mask clears the low four bits, so
    // `after` is 0 and the last name is joined with "and".
    unsigned after = keys & ~((2u << i) - 1);
    out += (out.empty() ? "\"" : after == 0 ? "\" and \"" : "\", \"") + std::string(kKeyNames[i]);
  }
  return out.empty() ? "nothing" : out + "\"";
}

// Each value is judged by depth_ before key_ is looked at, since key_ keeps its last bit after an
// edit closes.
class EditsReader final : public nlohmann::json_sax<Json> {
 public:
  EditsReader(const JsonText& json, ListBuilder& builder) : places_(json), builder_(builder) {}

  std::optional<std::vector<ListEdit>> Run() {
    Json::sax_parse(places_.begin(), places_.end(), this);
    if (!builder_.failed() && !seen_array_) Fail(ImportKind::kNotJson, 0, "no JSON value");
    // The builder's state decides, not the parser's return value, so the builder must come in
    // without an error.
    if (builder_.failed()) return std::nullopt;
    return std::move(edits_);
  }

  bool null() override { return Value("null"); }
  bool boolean(bool value) override {
    if (depth_ != 2 || key_ != kKeepTail) return Value("true or false");
    edit_.keep_tail = value;
    return true;
  }
  bool number_integer(number_integer_t value) override {
    if (!TakesPlace()) return Value("a number");
    // Tested before the cast, which would turn -1 into a huge place.
    if (value < 0) return Value("a number below 1");
    return number_unsigned(static_cast<number_unsigned_t>(value));
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (!TakesPlace()) return Value("a number");
    (key_ == kEntry ? edit_.entry : edit_.to) = static_cast<std::size_t>(value);
    return true;
  }
  bool number_float(number_float_t value, const string_t&) override {
    // A script may well write a place as 3.0 or 3e0: a whole number all the
    // same. Beyond 2^53 a number of JSON holds no exact whole number.
    constexpr double kExact = 9007199254740992.0;
    if (!TakesPlace()) return Value("a number");
    if (std::floor(value) != value) return Value("a number with a fraction");
    if (value < 0) return Value("a number below 1");
    // This too must come before the cast, as a double too large for the integer type has no
    // defined conversion. A whole number too long for 64 bits also arrives here, as a double.
    if (value > kExact) return Value("a number beyond any list");
    return number_unsigned(static_cast<number_unsigned_t>(value));
  }
  bool binary(binary_t&) override { return Value("binary data"); }

  bool string(string_t& text) override {
    if (depth_ != 2 || (key_ != kOp && key_ != kField && key_ != kText)) return Value("a string");
    if (key_ == kOp) op_ = text;
    if (key_ == kField) field_ = text;
    if (key_ == kText) {
      edit_.text = std::move(text);
      edit_.text_at = places_.Position(places_.StartOfString());
    }
    return true;
  }

  bool start_object(std::size_t) override {
    if (depth_ != 1) return Value("an object");
    depth_ = 2;
    // The edit before was moved into edits_, so all that belongs to one edit is set anew; a bit
    // left in seen_ would make a key look given twice.
    edit_ = ListEdit{};
    edit_start_ = places_.furthest() - 1;
    edit_.at = places_.Position(edit_start_);
    op_.clear();
    field_.clear();
    seen_ = 0;
    return true;
  }

  bool key(string_t& name) override {
    key_at_ = places_.StartOfString();
    key_ = 0;
    for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
      if (name == kKeyNames[i]) key_ = 1u << i;
    }
    if (key_ == 0) {
      return Fail(ImportKind::kUnknownKey, key_at_,
                  Where() + "unknown key \"" + ShownText(name) +
                      "\"; an edit has \"op\" and what its kind takes: \"entry\", \"field\", "
                      "\"text\", \"keep-tail\" or \"to\"");
    }
    // The parser reports a repeated key like any other, and its value would quietly replace the
    // first.
    if (seen_ & key_) {
      return Fail(ImportKind::kDuplicateKey, key_at_, Where() + "\"" + name + "\" is given twice");
    }
    seen_ |= key_;
    return true;
  }

  bool end_object() override {
    depth_ = 1;
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds) {
      if (op_ == k.name) kind = &k;
    }
    std::size_t at = edit_start_;
    if (!(seen_ & kOp)) return Fail(ImportKind::kBadEdit, at, Where() + "an edit needs \"op\"");
    if (kind == nullptr) {
      return Fail(ImportKind::kBadEdit, at,
                  Where() + "no edit is called \"" + ShownText(op_) +
                      "\"; the edits are set, cut, cut-all, insert, delete and move");
    }
    unsigned given = seen_ & ~kOp;
    unsigned needed = kind->keys & ~kind->optional;
    // For {"op": "move", "entry": 3}, `given` is 2 and `needed` is 18, so 16 is lacking and the
    // error says that it needs "to". When an edit has keys it does not take and lacks others, only
    // the former are told.
    if ((given & ~kind->keys) != 0 || (needed & ~given) != 0) {
      std::string wrong = (given & ~kind->keys) ? "takes no " + Named(given & ~kind->keys)
                                                : "needs " + Named(needed & ~given);
      return Fail(ImportKind::kBadEdit, at,
                  Where() + "\"" + kind->name + "\" " + wrong + "; it takes " +
                      Named(kind->keys));
    }
    edit_.kind = kind->kind;
    if (kind->keys & kField) {
      // kTextFields stands for no match. That "field" was given is settled by the check above, as
      // no kind has it as optional.
      edit_.field = kTextFields;
      for (std::size_t f = 0; f < kTextFields; ++f) {
        if (field_ == FieldLabel(f)) edit_.field = f;
      }
      if (edit_.field == kTextFields) {
        return Fail(ImportKind::kBadEdit, at,
                    Where() + "no field is called \"" + ShownText(field_) +
                        "\"; the fields are name and line2 to line8");
      }
    }
    edits_.push_back(std::move(edit_));
    return true;
  }

  bool start_array(std::size_t) override {
    if (depth_ != 0) return Value("an array");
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
    // The library counts bytes from 1, so the offset is one less; a count of 0 is kept from
    // wrapping round.
    return Fail(ImportKind::kNotJson, byte > 0 ? byte - 1 : 0,
                "not valid JSON: " + JsonErrorWords(failure));
  }

 private:
  // Whether the value being read is an entry's place.
  bool TakesPlace() const { return depth_ == 2 && (key_ == kEntry || key_ == kTo); }

  std::string Where() const { return "edit " + std::to_string(edits_.size() + 1) + ": "; }

  // Returns false so that a callback can pass it straight to the parser, which then stops without
  // a parse_error event: one fault, one error.
  bool Fail(ImportKind kind, std::size_t offset, std::string text) {
    builder_.TellError(kind, places_.Position(offset), std::move(text));
    return false;
  }

  // Where the value `what` that the parser has just read begins: a string
  // ends at its closing quote, a number or a word such as null one byte
  // short of where the parser stands or at it, and an object or an array
  // has just begun.
  std::size_t StartOfValue(std::string_view what) const {
    // `what` is compared word for word, so a caller that phrases these otherwise gets the start of
    // a word as its place.
    if (what == "a string") return places_.StartOfString();
    if (what == "an object" || what == "an array") return places_.furthest() - 1;
    return places_.StartOfWord();
  }

  // A value that its place does not take.
  bool Value(const char* what) {
    if (depth_ == 0) {
      return Fail(ImportKind::kBadEdit, 0,
                  std::string("the edits are ") + what + ", not an array of edits");
    }
    if (depth_ == 1) {
      return Fail(ImportKind::kBadEdit, StartOfValue(what),
                  "edit " + std::to_string(edits_.size() + 1) + " is " + what +
                      ", not an object");
    }
    const char* wanted = key_ == kEntry || key_ == kTo ? "a whole number from 1"
                         : key_ == kKeepTail       ? "true or false"
                                                   : "a string";
    // A number is named as the edits write it.
    std::string given = what;
    // For "entry": 2.5 the message ends in "must be a whole number from 1, not 2.5, a number with
    // a fraction".
    if (given.starts_with("a number")) given = std::string(places_.Word()) + ", " + given;
    // Within an edit key_ has exactly one bit set, as key() stops the parse at an unknown key, so
    // the count of zeros is an index of kKeyNames: kTo, 16, gives 4.
    return Fail(ImportKind::kBadValue, key_at_,
                Where() + "\"" + kKeyNames[std::countr_zero(key_)] + "\" must be " + wanted +
                    ", not " + given);
  }

  JsonPlaces places_;
  ListBuilder& builder_;
  std::vector<ListEdit> edits_;
  int depth_ = 0;  // 0: the top, 1: in the array, 2: in an edit
  bool seen_array_ = false;
  ListEdit edit_;
  std::string op_, field_;
  unsigned seen_ = 0;
  unsigned key_ = 0;
  std::size_t key_at_ = 0;
  std::size_t edit_start_ = 0;
};

}  // namespace

std::optional<std::vector<ListEdit>> ReadEdits(std::string_view json, ListBuilder& builder) {
  JsonText text = DecodeJsonText(json);
  if (text.fault) {
    builder.Tell(*text.fault);
    return std::nullopt;
  }
  return EditsReader(text, builder).Run();
}
