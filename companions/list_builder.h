// The list an import makes, and what it tells of it: each text of the
// input is encoded into code page 437 as a field of an entry, and every
// message about the input is kept here, up to a bound, as data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charset/nfc.h"
#include "companions/import_message.h"
#include "companions/import_types.h"

// What every import shares: encoding each text into code page 437 and
// collecting the messages about it.
class ListBuilder {
 public:
  // The position in the input of byte `offset` of the text being added.
  using Locator = std::function<InputPosition(std::size_t offset)>;

  explicit ListBuilder(bool substitute = false, const OwnSubstitutes* own = nullptr)
      : substitute_(substitute), own_(own) {}
  // A builder that encodes as this one does, with nothing added or told.
  ListBuilder Alike() const { return ListBuilder(substitute_, own_); }

  // Adds `text`, in UTF-8, as field `field` (0 to 7) of entry `entry` (from
  // 1), followed by CR LF. The text is brought to its composed form first.
  // A character without a code page 437 form (and without a fit substitute,
  // or not asked to take one), invalid UTF-8, a CR or a Ctrl-Z is an error;
  // a substitute and more characters than the field holds are warnings.
  void AddText(std::string_view text, std::size_t entry, std::size_t field,
               const Locator& locate);
  // The same for `text` in code page 437 already, taken as it is.
  void AddCp437Text(std::string_view text, std::size_t entry, std::size_t field,
                    const Locator& locate);
  // A byte that is not UTF-8 gets an error that says what encoding `text`,
  // the whole input, looks like; the text is looked at only then.
  void HintAtEncodingOf(std::string_view text) { hinted_text_ = text; }

  // Every message is told through one of these. Each is counted by its
  // severity, and kept when it is among those shown; an error fails the
  // import.
  //
  // An error or a warning of `kind` at `at`, with the words `text`.
  void TellError(ImportKind kind, InputPosition at, std::string text) {
    TellPlain(true, kind, at, std::move(text));
  }
  void TellWarning(ImportKind kind, InputPosition at, std::string text) {
    TellPlain(false, kind, at, std::move(text));
  }
  // A message made whole, of the severity it says.
  void Tell(ImportMessage message) {
    bool error = message.error;
    TellIfShown(error, [&] { return std::move(message); });
  }
  // A message that `make()` makes only when it is among those shown, so
  // that words are worked out for no message that is only counted.
  template <class Make>
  void TellIfShown(bool error, Make&& make) {
    if (error) result_.failed = true;
    std::size_t& told = error ? errors_ : warnings_;
    if (++told > kShownMessages) return;
    ImportMessage message = make();
    message.error = error;
    result_.messages.push_back(std::move(message));
  }

  bool failed() const { return result_.failed; }
  ImportResult Finish();

  // Messages beyond this many of each severity are counted, not shown: a
  // file that is not a list at all should not bury the first ones.
  static constexpr std::size_t kShownMessages = 100;

 private:
  struct Text;
  void TellPlain(bool error, ImportKind kind, InputPosition at, std::string text);
  // Adds one character of the text; false when it cannot be.
  bool Put(char32_t code, std::size_t offset, Text& text);
  // Tells the error of `kind` with `words` about character `code` at
  // `offset` of `text`, and the substitute and options it names; false.
  bool Refuse(ImportKind kind, char32_t code, std::size_t offset, const Text& text,
              std::string words, std::string substitute = {},
              std::vector<std::string> options = {});
  // The same for a character that stands for a control byte, naming what
  // it was given as and offering its printable `look_alike`, if any.
  bool RefuseControl(ImportKind kind, char32_t code, std::optional<std::string_view> look_alike,
                     std::size_t offset, const Text& text, std::string words);
  // Writes the substitute of `code`, which code page 437 has no form for
  // or, given the look-alike `glyph` of a control byte's glyph, which is
  // to become that; false when it has none, it is unfit or was not asked
  // for. `written` gets the bytes of code page 437.
  bool PutSubstitute(char32_t code, std::optional<std::string_view> glyph, std::size_t offset,
                     const Text& text, std::string& written);
  // The substitute of `code`: `glyph` if given, the user's own, or the
  // build's; `own` says whether it is the user's.
  std::optional<std::string_view> ChooseSubstitute(char32_t code,
                                                   std::optional<std::string_view> glyph,
                                                   bool& own) const;
  // Ends a text: CR LF, and the warning for a text longer than its field.
  void EndText(const Text& text);
  // The hint at the encoding, worked out the first time it is needed.
  const std::string& Hint();
  // Keeps a glyph written as the control byte it stands for, for one
  // warning per character when the list is made.
  void NoteControlGlyph(char32_t code, std::uint8_t byte, std::size_t offset, const Text& text);
  void TellOfControlGlyphs();

  ImportResult result_;
  std::size_t errors_ = 0;
  std::size_t warnings_ = 0;
  bool substitute_;
  const OwnSubstitutes* own_;
  std::optional<std::string_view> hinted_text_;  // not yet looked at
  std::string hint_;
  std::vector<std::string> hint_options_;  // the encodings it names, likelier first
  // The characters of a text not yet added, from the last one that
  // composing cannot join to what is before it.
  std::vector<PlacedCharacter> segment_;
  // Each glyph written as its control byte: where it was first, the
  // entries that hold it and how often.
  struct ControlGlyph {
    char32_t code;
    std::uint8_t byte;
    InputPosition at;
    std::size_t entry, field;
    std::vector<std::size_t> entries;
    std::size_t count;
  };
  std::vector<ControlGlyph> control_glyphs_;
};

// A message about field `field` of entry `entry`: its words follow the
// entry and the field's name, as "entry 2, line3: ".
ImportMessage MessageAbout(ImportKind kind, InputPosition at, std::size_t entry,
                           std::size_t field, std::string words);
