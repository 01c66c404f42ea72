// The JSON import, parsed by nlohmann's JSON library through its event
// interface, so that each message can name its place in the JSON text and
// memory stays a small multiple of the input.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <string>
#include <vector>

#include "list/list_entry.h"
#include "list/list_import.h"
#include "list/charset/shown_text.h"
#include "list/charset/utf8.h"

namespace {

using Json = nlohmann::json;

// Hands the input to the parser byte by byte and remembers how far it has
// read, which is the end of the token that a parser event reports.
class TrackingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackingIterator(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}
  reference operator*() const { return *at_; }
  TrackingIterator& operator++() {
    if (++at_ > *furthest_) *furthest_ = at_;
    return *this;
  }
  TrackingIterator operator++(int) {
    TrackingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  const char** furthest_;
};

class JsonImport final : public nlohmann::json_sax<Json> {
 public:
  JsonImport(const JsonText& json, bool substitute)
      : input_(json.text), characters_(json.characters), furthest_(json.text.data()),
        builder_(substitute) {
    // Where each line begins, found once: messages ask for places in any
    // order, and each is then a search among the lines.
    line_starts_.push_back(0);
    for (std::size_t at = input_.find('\n'); at != std::string_view::npos;
         at = input_.find('\n', at + 1)) {
      line_starts_.push_back(at + 1);
    }
  }

  ImportResult Run() {
    TrackingIterator first(input_.data(), &furthest_);
    TrackingIterator last(input_.data() + input_.size(), &furthest_);
    Json::sax_parse(first, last, this);
    if (!builder_.failed() && !seen_array_) {
      builder_.Fail(ImportKind::kNotJson, {1, 1}, "no JSON value");
    } else if (!builder_.failed() && entries_ == 0) {
      builder_.Warn(ImportKind::kEmptyInput, {1, 1},
                    "no entries, so the list is empty: the converter still makes one entry, "
                    "with every field empty");
    }
    return builder_.Finish();
  }

  bool null() override { return Value("null", false, true); }
  bool boolean(bool) override { return Value("true or false", false, true); }
  bool number_integer(number_integer_t value) override {
    return Number(value >= 0 && value <= 0xFFFF, static_cast<std::uint64_t>(value));
  }
  bool number_unsigned(number_unsigned_t value) override {
    return Number(value <= 0xFFFF, value);
  }
  bool number_float(number_float_t, const string_t&) override {
    return Value("a number with a fraction", true, true);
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
    if (++entries_ > kTableSlots) {
      return Fail(ImportKind::kTooMany, furthest() - 1, "entry 513: a list holds at most 512");
    }
    depth_ = 2;
    seen_ = 0;
    fields_ = {};
    return true;
  }

  bool key(string_t& name) override {
    key_at_ = StartOfString();
    field_ = kTextFields;
    for (std::size_t i = 0; i < kTextFields; ++i) {
      if (name == FieldLabel(i)) field_ = i;
    }
    if (name == "value") field_ = kValueField;
    if (field_ == kTextFields) {
      return Fail(ImportKind::kUnknownKey, key_at_,
                  "entry " + std::to_string(entries_) + ": unknown key \"" + ShownText(name) +
                      "\"; the keys are name, line2 to line8 and value");
    }
    if (seen_ & 1u << field_) {
      return Fail(ImportKind::kDuplicateKey, key_at_,
                  "entry " + std::to_string(entries_) + ": \"" + name + "\" is given twice");
    }
    seen_ |= 1u << field_;
    return true;
  }

  bool end_object() override {
    depth_ = 1;
    for (std::size_t i = 0; i < kTextFields; ++i) {
      std::size_t at = field_at_[i];
      builder_.AddText(fields_[i], entries_, i, [&](std::size_t) { return Position(at); });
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
    // The library's words follow its own position; ours come first.
    std::string what = failure.what();
    std::size_t words = what.find(": ", what.find("column"));
    what = words == std::string::npos ? what : what.substr(words + 2);
    return Fail(ImportKind::kNotJson, byte > 0 ? byte - 1 : 0,
                "not valid JSON: " + ShownText(what, 200));
  }

 private:
  static constexpr std::size_t kValueField = kTextFields + 1;

  std::size_t furthest() const { return static_cast<std::size_t>(furthest_ - input_.data()); }

  // Where the string that the parser has just read begins: the last quote
  // before its closing one that no backslash escapes.
  std::size_t StartOfString() const {
    std::size_t at = furthest() - 1;
    while (at > 0) {
      --at;
      if (input_[at] != '"') continue;
      std::size_t backslashes = 0;
      while (backslashes < at && input_[at - 1 - backslashes] == '\\') ++backslashes;
      if (backslashes % 2 == 0) return at;
    }
    return 0;
  }

  // Where the number or word that the parser has just read begins. The
  // parser has read the byte behind it, unless the input ended.
  std::size_t StartOfWord() const {
    auto in_word = [&](std::size_t at) {
      char c = input_[at];
      return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
    };
    std::size_t at = furthest() - 1;
    while (at > 0 && !in_word(at)) --at;
    while (at > 0 && in_word(at - 1)) --at;
    return at;
  }

  // Line and column of byte `offset`; the column counts characters for
  // decoded UTF-16, as text does.
  InputPosition Position(std::size_t offset) {
    if (offset > input_.size()) offset = input_.size();
    auto next = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
    std::size_t line = static_cast<std::size_t>(next - line_starts_.begin());
    std::size_t start = line_starts_[line - 1];
    if (!characters_) return {line, offset - start + 1};
    if (columns_line_ != line) {
      std::size_t end = line < line_starts_.size() ? line_starts_[line] : input_.size();
      columns_.emplace(input_.substr(start, end - start));
      columns_line_ = line;
    }
    return {line, columns_->At(offset - start)};
  }

  std::string Where() const { return "entry " + std::to_string(entries_) + ": "; }

  bool Fail(ImportKind kind, std::size_t offset, std::string text) {
    builder_.Report(true, [&] {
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
      std::size_t at = is_word ? StartOfWord() : furthest() - 1;
      if (std::string_view(what) == "a string") at = StartOfString();
      return Fail(ImportKind::kNotDumpJson, at,
                  "entry " + std::to_string(entries_ + 1) + " is " + what + ", not an object");
    }
    if (field_ == kValueField) {
      return Fail(ImportKind::kBadValue, key_at_,
                  Where() + "value must be a whole number from 0 to 65535" +
                      (is_number ? "" : std::string(", not ") + what));
    }
    return Fail(ImportKind::kBadValue, key_at_,
                Where() + FieldLabel(field_) + " must be a string, not " + what);
  }

  bool Number(bool fits, std::uint64_t value) {
    if (depth_ != 2 || field_ != kValueField || !fits) return Value("a number", true, true);
    if (value != 0) {
      builder_.Report(false, [&] {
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

  std::string_view input_;
  bool characters_;
  const char* furthest_;
  std::size_t columns_line_ = 0;
  std::optional<Utf8Columns> columns_;
  std::vector<std::size_t> line_starts_;
  ListBuilder builder_;
  int depth_ = 0;  // 0: the top, 1: in the array, 2: in an entry
  bool seen_array_ = false;
  std::size_t entries_ = 0;
  std::size_t field_ = 0;
  std::size_t key_at_ = 0;
  unsigned seen_ = 0;
  std::array<std::string, kTextFields> fields_;
  std::array<std::size_t, kTextFields> field_at_{};
};

}  // namespace

ImportResult ImportJson(std::string_view input, bool substitute) {
  JsonText json = DecodeJsonText(input);
  if (json.fault) {
    ListBuilder builder;
    builder.Say(*json.fault);
    return builder.Finish();
  }
  return JsonImport(json, substitute).Run();
}
