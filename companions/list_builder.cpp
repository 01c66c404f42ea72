/*
 * Builds the bytes of a list one text at a time, and collects the messages about what could not be
 * written or was changed. AddText decodes and composes UTF-8 and passes each character to Put,
 * which writes its code page 437 byte or turns to PutSubstitute; AddCp437Text takes bytes that are
 * in the code page already. Both finish a good text with EndText, which adds the line end. A
 * failed text leaves its written part in the list without a line end, so the list is of use only
 * if nothing failed. Finish comes last: it adds the messages that need the whole input, and
 * empties a failed list.
 */
#include "companions/list_builder.h"

#include <algorithm>
#include <utility>

#include "charset/cp437.h"
#include "charset/eight_bit_evidence.h"
#include "charset/shown_text.h"
#include "charset/substitutes.h"
#include "charset/utf8.h"
#include "companions/messages.h"
#include "list/list_bytes.h"
#include "list/list_entry.h"

namespace {

// What composes the glyphs of `bytes` of code page 437 as a screen shows
// them, for naming what is written.
std::string GlyphsOf(std::string_view bytes) {
  std::string out;
  for (char c : bytes) AppendUtf8(Cp437GlyphOf(static_cast<std::uint8_t>(c)), out);
  return out;
}

}  // namespace

// The severity is not set here: callers give it to TellIfShown as its first argument.
ImportMessage MessageAbout(ImportKind kind, InputPosition at, std::size_t entry,
                           std::size_t field, std::string words) {
  ImportMessage message;
  message.kind = kind;
  message.at = at;
  message.entry = entry;
  message.field = field;
  message.text = EntryPlace(entry, FieldLabel(field)) + ": " + words;
  return message;
}

// For a message that belongs to no entry or field. The text is moved inside the function that
// makes the message, so that function may run once at most.
void ListBuilder::TellPlain(bool error, ImportKind kind, InputPosition at, std::string text) {
  TellIfShown(error, [&] {
    ImportMessage message;
    message.kind = kind;
    message.at = at;
    message.text = std::move(text);
    return message;
  });
}

// The text is weighed at the first call alone: the exchange empties hinted_text_, and later calls
// return the words kept in hint_. hint_options_ is filled along with them, so it must be read
// after this call.
const std::string& ListBuilder::Hint() {
  if (hinted_text_) {
    std::string_view text = *std::exchange(hinted_text_, std::nullopt);
    auto verdict = WeighEightBitText(reinterpret_cast<const std::uint8_t*>(text.data()),
                                     text.size());
    bool windows = verdict == EightBitEvidence::Verdict::kWindows1252;
    if (verdict == EightBitEvidence::Verdict::kCp850) {
      hint_ = "; the list looks like code page 850, as MS-DOS wrote it in western Europe: "
              "import it with --encoding cp850 (or --encoding cp437 for the code page of "
              "the record file, or --encoding windows-1252 for a Windows text)";
      hint_options_ = {"--encoding cp850", "--encoding cp437", "--encoding windows-1252"};
      return hint_;
    }
    // Every verdict other than the two named above ends in the words for code page 437.
    hint_ = windows ? "; the list looks like a Windows text: import it with --encoding "
                      "windows-1252 (or --encoding cp437 for one from MS-DOS)"
                    : "; the list looks like code page 437, as MS-DOS wrote it: import it "
                      "with --encoding cp437 (or --encoding windows-1252 for a Windows text)";
    hint_options_ = {"--encoding cp437", "--encoding windows-1252"};
    // The option that fits the verdict goes first, as it does in the words.
    if (windows) std::swap(hint_options_[0], hint_options_[1]);
  }
  return hint_;
}

// A text being added: where it goes and what was written of it.
struct ListBuilder::Text {
  std::size_t entry;
  std::size_t field;
  // A reference, so a Text is good only during the call that made it.
  const Locator& locate;
  // A substitute counts with all its characters: EUR for one euro sign adds 3.
  std::size_t characters = 0;  // of code page 437, written
  // Means something only once `characters` is past the field's capacity.
  std::size_t cut_at = 0;      // the offset of the first character past the field
};

bool ListBuilder::Refuse(ImportKind kind, char32_t code, std::size_t offset, const Text& text,
                         std::string words, std::string substitute,
                         std::vector<std::string> options) {
  // Returns false in every case, so that Put and PutSubstitute can return its result as their own.
  TellIfShown(true, [&] {
    ImportMessage message =
        MessageAbout(kind, text.locate(offset), text.entry, text.field, std::move(words));
    message.character = code;
    message.substitute = std::move(substitute);
    message.options = std::move(options);
    return message;
  });
  return false;
}

bool ListBuilder::RefuseControl(ImportKind kind, char32_t code,
                                std::optional<std::string_view> look_alike, std::size_t offset,
                                const Text& text, std::string words) {
  // A code from 20h up is not the control itself but a glyph for it, so the message names what the
  // input really holds.
  if (code >= 0x20) words += " (given as " + DescribeCharacter(code) + ")";
  // A look-alike gets this far only without --substitute, since Put sends it to PutSubstitute
  // otherwise; so the option is offered just where it would change something.
  if (!look_alike) return Refuse(kind, code, offset, text, std::move(words));
  words += "; with --substitute it becomes " + ShownText(*look_alike);
  return Refuse(kind, code, offset, text, std::move(words), ShownText(*look_alike),
                {"--substitute"});
}

// Writes one character, or tells why it cannot and returns false. A letter with a byte of its own
// is written as that byte; a euro sign has none and goes to PutSubstitute; a glyph of a control
// byte goes there too if it has a look-alike and --substitute is given, and otherwise stands for
// its byte.
bool ListBuilder::Put(char32_t code, std::size_t offset, Text& text) {
  std::optional<std::uint8_t> byte = Cp437FromUnicode(code);
  // A glyph that an MS-DOS screen shows for a control byte stands for that
  // byte; a printable look-alike is taken for it only when asked.
  bool glyph = byte && code >= 0x80 && IsControlByte(*byte);
  std::optional<std::string_view> look_alike = glyph ? GlyphSubstituteFor(code) : std::nullopt;
  std::string written;
  if (byte && !(look_alike && substitute_)) {
    // A CR and a Ctrl-Z in any form would end the line or the list, and an
    // LF given as its glyph would split the line when the list is read as
    // text again.
    if (byte == kCr) {
      return RefuseControl(ImportKind::kCr, code, look_alike, offset, text,
                           "a CR, which would end the line here");
    }
    if (byte == kEndMark) {
      return RefuseControl(ImportKind::kEndMark, code, look_alike, offset, text,
                           "a Ctrl-Z, which would end the list here");
    }
    // Only the glyph is refused here; a plain LF is below 80h, so `glyph` is false and it is
    // written as text.
    if (glyph && byte == kLf) {
      return RefuseControl(ImportKind::kLf, code, look_alike, offset, text,
                           "an LF, which editors and the import take as a line end: written "
                           "here, it would split the line when the list is read as text again");
    }
    written = static_cast<char>(*byte);
    if (glyph) NoteControlGlyph(code, *byte, offset, text);
  } else if (!PutSubstitute(code, byte ? look_alike : std::nullopt, offset, text, written)) {
    return false;
  }
  std::size_t capacity = FieldCapacity(text.field);
  // Holds for one character at most, the one that crosses the end of the field. With a capacity of
  // 10 and 9 characters written, a euro sign that becomes EUR makes 12, and cut_at is its offset;
  // from then on the count is past 10 and the place stays.
  if (text.characters <= capacity && text.characters + written.size() > capacity) {
    text.cut_at = offset;
  }
  text.characters += written.size();
  // The list grows only here, behind all the refusals, so a refused character leaves no bytes of
  // its own.
  result_.list += written;
  return true;
}

std::optional<std::string_view> ListBuilder::ChooseSubstitute(
    char32_t code, std::optional<std::string_view> glyph, bool& own) const {
  // The order decides: a glyph's look-alike, then the user's own table, then the built-in one.
  // `own` lets the message name the user's file. The result looks into the table it came from.
  own = false;
  if (glyph) return glyph;
  if (own_ != nullptr && substitute_) {
    if (auto given = own_->table.find(code); given != own_->table.end()) {
      own = true;
      return given->second;
    }
  }
  return SubstituteFor(code);
}

// The order of the checks matters: a character with no substitute, then a substitute that cannot
// be written, then one that was not asked for. This way --substitute is not offered where it would
// not help. `written` may be filled on a refusal too, and Put then drops it.
bool ListBuilder::PutSubstitute(char32_t code, std::optional<std::string_view> glyph,
                                std::size_t offset, const Text& text, std::string& written) {
  bool own;
  std::optional<std::string_view> substitute = ChooseSubstitute(code, glyph, own);
  if (!substitute) {
    return Refuse(ImportKind::kNoForm, code, offset, text,
                  DescribeCharacter(code) + " has no form in code page 437, and no substitute");
  }
  // A substitute is text too: each of its characters is written as code
  // page 437 has it, and named as it is written.
  for (std::size_t i = 0; i < substitute->size();) {
    Utf8Char c = DecodeUtf8(reinterpret_cast<const std::uint8_t*>(substitute->data()) + i,
                            substitute->size() - i);
    // No substitute that ReadSubstitutes lets through needs the question mark, since it refuses
    // characters without a byte.
    written += static_cast<char>(Cp437FromUnicode(c.code).value_or('?'));
    i += c.length;
  }
  // Named as it is written; worked out only for a message that is shown.
  auto shown = [&] { return ShownText(GlyphsOf(written)); };
  // The bytes are tested, not the characters, so a glyph within the substitute that maps to one of
  // these controls is caught as well.
  for (char w : written) {
    auto b = static_cast<std::uint8_t>(w);
    if (b == kCr || b == kLf || b == kEndMark) {
      return Refuse(ImportKind::kUnfitSubstitute, code, offset, text,
                    DescribeCharacter(code) + " has no form in code page 437, and its nearest, " +
                        shown() + ", is written as " +
                        (b == kCr   ? "a CR, which would end the line"
                         : b == kLf ? "an LF, which editors take as a line end"
                                    : "a Ctrl-Z, which would end the list"),
                    shown());
    }
  }
  if (!substitute_) {
    return Refuse(ImportKind::kNeedsSubstitute, code, offset, text,
                  DescribeCharacter(code) +
                      " has no form in code page 437; with --substitute it becomes " + shown(),
                  shown(), {"--substitute"});
  }
  TellIfShown(false, [&] {
    std::string words =
        DescribeCharacter(code) + (written.empty() ? " is left out" : " becomes " + shown()) +
        (own ? ", as " + own_->source + " says" : ", which code page 437 has");
    // Reading the byte without a test is sound: Put passes a glyph only for a character that has
    // one.
    if (glyph) words += ", in place of " + DescribeControlByte(*Cp437FromUnicode(code));
    ImportMessage message = MessageAbout(ImportKind::kSubstituted, text.locate(offset),
                                         text.entry, text.field, std::move(words));
    message.character = code;
    message.substitute = shown();
    return message;
  });
  return true;
}

// Keeps one record for each glyph, with the place where it first occurred; that place must be
// worked out now, as the locator belongs to the text being added.
void ListBuilder::NoteControlGlyph(char32_t code, std::uint8_t byte, std::size_t offset,
                                   const Text& text) {
  auto known = std::find_if(control_glyphs_.begin(), control_glyphs_.end(),
                            [&](const ControlGlyph& g) { return g.code == code; });
  if (known == control_glyphs_.end()) {
    control_glyphs_.push_back({code, byte, text.locate(offset), text.entry, text.field, {}, 0});
    known = control_glyphs_.end() - 1;
  }
  ++known->count;
  // Skips a repeat within the same entry only. Glyphs in entries 3, 3, 5 and 3 leave 3, 5, 3,
  // which TellOfControlGlyphs sorts and thins to 3, 5.
  if (known->entries.empty() || known->entries.back() != text.entry) {
    known->entries.push_back(text.entry);
  }
}

// Waits for Finish because the counts and the entries are complete only when all texts are in.
void ListBuilder::TellOfControlGlyphs() {
  for (ControlGlyph& g : control_glyphs_) {
    // Edits may set texts in any order.
    std::sort(g.entries.begin(), g.entries.end());
    g.entries.erase(std::unique(g.entries.begin(), g.entries.end()), g.entries.end());
    TellIfShown(false, [&] {
      std::string times = g.count == 1 ? "once" : std::to_string(g.count) + " times";
      std::string words = DescribeCharacter(g.code) + " stands for " +
                          DescribeControlByte(g.byte) + ": it is written as that byte; " + times +
                          ", in " + EntriesNamed(g.entries) + " (reported once)";
      std::optional<std::string_view> look_alike = GlyphSubstituteFor(g.code);
      if (look_alike) words += "; with --substitute it becomes " + ShownText(*look_alike);
      ImportMessage message = MessageAbout(ImportKind::kControlGlyph, g.at, g.entry, g.field,
                                           std::move(words));
      message.character = g.code;
      if (look_alike) {
        message.substitute = ShownText(*look_alike);
        message.options = {"--substitute"};
      }
      return message;
    });
  }
  control_glyphs_.clear();
}

// The text stays in the list at its full length; the warning tells what the converter will drop.
// With 12 characters in a field of 10 it says the last 2, and points at cut_at.
void ListBuilder::EndText(const Text& text) {
  result_.list += "\r\n";
  std::size_t capacity = FieldCapacity(text.field);
  if (text.characters <= capacity) return;
  TellIfShown(false, [&] {
    return MessageAbout(ImportKind::kLonger, text.locate(text.cut_at), text.entry, text.field,
                        std::to_string(text.characters) + " characters, and the field holds " +
                            std::to_string(capacity) + "; the converter drops the last " +
                            std::to_string(text.characters - capacity) + ", from here on");
  });
}

void ListBuilder::AddText(std::string_view text, std::size_t entry, std::size_t field,
                          const Locator& locate) {
  Text state{entry, field, locate};
  auto bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // Characters are composed a segment at a time: each segment starts at a
  // character that nothing before it can join, and holds the characters
  // behind it that composing may change. A character that cannot be written
  // fails the text, and the rest is still looked at, so that one round
  // names every such character of the line.
  segment_.clear();
  bool composing = false;
  bool written = true;
  auto flush = [&] {
    // Composing is skipped for a segment in which no character can change.
    if (composing) Compose(segment_);
    composing = false;
    // Put stands in front of the && so that it is still called after an earlier character has
    // failed; the other way round, the rest of the line would go unchecked.
    for (const PlacedCharacter& c : segment_) written = Put(c.code, c.from, state) && written;
    segment_.clear();
  };
  // A segment far longer than any text holds (accented letters and marks
  // that may all join, one after another) is composed in pieces of this
  // many characters, so that memory stays bounded whatever the input.
  constexpr std::size_t kLongestSegment = 4096;
  std::size_t i = 0;
  while (i < text.size()) {
    // ASCII that ASCII follows joins nothing: the quick way.
    if (bytes[i] < 0x80 && (i + 1 == text.size() || bytes[i + 1] < 0x80)) {
      // What waits in the segment comes earlier in the text, so it must be written first.
      flush();
      written = Put(bytes[i], i, state) && written;
      ++i;
      continue;
    }
    Utf8Char c = DecodeUtf8(bytes + i, text.size() - i);
    if (c.kind != Utf8Char::kValid) break;
    // A character that composing cannot change closes the segment and opens the next one, while
    // one that may change is added behind it. So a letter and the mark that follows it meet in one
    // segment.
    if (MayChangeWhenComposed(c.code)) {
      composing = true;
    } else {
      flush();
    }
    segment_.push_back({c.code, i});
    if (segment_.size() == kLongestSegment) flush();
    i += c.length;
  }
  // Also runs after a break at a bad byte, so faults in the characters before that byte are told
  // ahead of it.
  flush();
  if (i < text.size()) {
    TellIfShown(true, [&] {
      // Hint() has to be called before hint_options_ is copied below, since its first call fills
      // them.
      ImportMessage message = MessageAbout(ImportKind::kNotUtf8, locate(i), entry, field,
                                           "byte " + HexByte(bytes[i]) + " is not UTF-8" + Hint());
      message.options = hint_options_;
      return message;
    });
    return;
  }
  // The line end is written only if every character was.
  if (written) EndText(state);
}

void ListBuilder::AddCp437Text(std::string_view text, std::size_t entry, std::size_t field,
                               const Locator& locate) {
  Text state{entry, field, locate};
  // Of all bytes only a Ctrl-Z is looked for; the others are written as they come, other control
  // bytes included and without a message.
  if (std::size_t mark = text.find(static_cast<char>(kEndMark)); mark != text.npos) {
    TellIfShown(true, [&] {
      return MessageAbout(ImportKind::kEndMark, locate(mark), entry, field,
                          "a Ctrl-Z, which would end the list here");
    });
    return;
  }
  result_.list += text;
  state.characters = text.size();
  // One byte is one character here, so the capacity is itself the offset of the first one dropped:
  // 10 for a field of 10. EndText ignores it if the text fits.
  state.cut_at = FieldCapacity(field);
  EndText(state);
}

ImportResult ListBuilder::Finish() {
  // A failed list is not written, so notes on how its glyphs were written would be of no use.
  if (!result_.failed) TellOfControlGlyphs();
  InputPosition last = result_.messages.empty() ? InputPosition{1, 1} : result_.messages.back().at;
  for (bool error : {true, false}) {
    std::size_t said = error ? errors_ : warnings_;
    // The counts include messages that were not shown: 3 errors over the limit give one closing
    // message that tells of 3 more.
    if (said <= kShownMessages) continue;
    ImportMessage more;
    more.error = error;
    more.at = last;
    more.text = MoreNotShown(said - kShownMessages, error ? "errors" : "warnings");
    result_.messages.push_back(std::move(more));
  }
  if (result_.failed) result_.list.clear();
  // Moves the result out, so the builder is spent after this call.
  return std::move(result_);
}
