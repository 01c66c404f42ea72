/*
 * Turns a JSON array into a vector of list edits, checking the form of each one before it is
 * added. The first edit that does not fit ends the reading with a message that names its place,
 * and nothing read before it is returned. Whether an entry number exists in a list is not checked
 * here.
 */
#include "list/json_edits.h"

#include <nlohmann/json.hpp>

#include "list/charset/shown_text.h"
#include "list/list_entry.h"
#include "list/list_import.h"

std::optional<std::vector<ListEdit>> ReadEdits(std::string_view json, std::string& why) {
  using Json = nlohmann::json;
  JsonText text = DecodeJsonText(json);
  // With exceptions off, broken JSON yields a discarded value, which is not an array and so gets
  // the message below.
  Json parsed = Json::parse(text.text, nullptr, false);
  if (!parsed.is_array()) {
    why = "the edits are not a JSON array";
    return std::nullopt;
  }
  const std::pair<const char*, ListEdit::Kind> kinds[] = {
      {"set", ListEdit::Kind::kSetText}, {"cut", ListEdit::Kind::kCut},
      {"cut-all", ListEdit::Kind::kCutAll}, {"insert", ListEdit::Kind::kInsert},
      {"delete", ListEdit::Kind::kDelete}, {"move", ListEdit::Kind::kMove}};
  std::vector<ListEdit> edits;
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    const Json& object = parsed[i];
    std::string where = "edit " + std::to_string(i + 1) + ": ";
    // Negative numbers and fractions are not unsigned integers, so they count as missing, just
    // like a wrong type.
    auto number = [&](const char* key, std::size_t& out) {
      auto found = object.find(key);
      if (found == object.end() || !found->is_number_unsigned()) return false;
      out = found->get<std::size_t>();
      return true;
    };
    auto text = [&](const char* key, std::string& out) {
      auto found = object.find(key);
      if (found == object.end() || !found->is_string()) return false;
      out = found->get<std::string>();
      return true;
    };
    std::string op;
    // The object test must come first, since text looks up a key.
    if (!object.is_object() || !text("op", op)) {
      why = where + "an object with \"op\" is wanted";
      return std::nullopt;
    }
    ListEdit edit{};
    bool known = false;
    for (const auto& [name, kind] : kinds) {
      if (op == name) {
        edit.kind = kind;
        known = true;
      }
    }
    if (!known) {
      why = where + "no edit is called \"" + ShownText(op) + "\"";
      return std::nullopt;
    }
    // Each check runs only if those before it held, so one missing key is enough to reach the
    // "wants" message.
    bool complete = edit.kind == ListEdit::Kind::kCutAll || number("entry", edit.entry);
    if (edit.kind == ListEdit::Kind::kMove) complete = complete && number("to", edit.to);
    if (edit.kind == ListEdit::Kind::kSetText) complete = complete && text("text", edit.text);
    if (edit.kind == ListEdit::Kind::kSetText || edit.kind == ListEdit::Kind::kCut) {
      std::string label;
      complete = complete && text("field", label);
      // kTextFields is one past the last field index and stands for no match.
      edit.field = kTextFields;
      for (std::size_t f = 0; f < kTextFields; ++f) {
        if (label == FieldLabel(f)) edit.field = f;
      }
      // A missing label is left to the message below; this one is for a label that was given but
      // matches no field.
      if (complete && edit.field == kTextFields) {
        why = where + "no field is called \"" + ShownText(label) + "\"";
        return std::nullopt;
      }
    }
    if (!complete) {
      // Here op equals one of the known names, so it is printed without ShownText.
      why = where + "\"" + op + "\" wants " +
            (edit.kind == ListEdit::Kind::kMove      ? "\"entry\" and \"to\""
             : edit.kind == ListEdit::Kind::kSetText ? "\"entry\", \"field\" and \"text\""
             : edit.kind == ListEdit::Kind::kCut     ? "\"entry\" and \"field\""
                                                     : "\"entry\"");
      return std::nullopt;
    }
    edits.push_back(std::move(edit));
  }
  return edits;
}
