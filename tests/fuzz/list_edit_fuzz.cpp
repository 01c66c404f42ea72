// Feeds arbitrary bytes as a list to the edits, with an edit chosen by the
// bytes' own length. Without edits the list comes back byte for byte; with
// the text of one line set, the list converts to the same records as
// before but for that one field, which holds the new text.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "list/list_edit.h"
#include "list/list_entry.h"
#include "tests/doubles/in_process_run.h"
#include "tests/fuzz/require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string list(reinterpret_cast<const char*>(data), size);
  ImportResult same = EditList(list, {});
  Require(!same.failed && same.list == list, "no edit changes no byte");

  ReadOutcome before = ReadListFromMemory(list, 1 << 20);
  if (before.status) return 0;  // more entries than the converter holds
  std::size_t entry = 1 + size % before.entries.size();
  std::size_t field = size % kTextFields;
  ImportResult edited = EditList(list, {{ListEdit::Kind::kSetText, entry, field, "Edited", 0}});
  Require(!edited.failed, "a plain text is taken");
  ReadOutcome after = ReadListFromMemory(edited.list, 1 << 20);
  Require(!after.status && after.entries.size() == before.entries.size(),
          "the edited list converts to as many entries");
  for (std::size_t e = 0; e < before.entries.size(); ++e) {
    std::array<TextField, kTextFields> was = TextFieldsOf(before.entries[e]);
    std::array<TextField, kTextFields> now = TextFieldsOf(after.entries[e]);
    for (std::size_t f = 0; f < kTextFields; ++f) {
      std::string_view old_text(reinterpret_cast<const char*>(was[f].chars), was[f].length);
      std::string_view new_text(reinterpret_cast<const char*>(now[f].chars), now[f].length);
      if (e + 1 == entry && f == field) {
        Require(new_text == std::string_view("Edited").substr(0, was[f].capacity),
                "the edited field holds the new text");
      } else {
        Require(new_text == old_text, "every other field is as it was");
      }
    }
  }
  return 0;
}
