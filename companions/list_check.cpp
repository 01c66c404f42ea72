#include "companions/list_check.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "charset/cp437.h"
#include "charset/eight_bit_evidence.h"
#include "charset/shown_text.h"
#include "charset/utf16.h"
#include "charset/utf8.h"
#include "common/hex.h"
#include "companions/csv_header.h"
#include "companions/messages.h"
#include "list/list_bytes.h"
#include "platform/tool_os.h"

namespace {

// Index of the first byte from `i` on that is beyond ASCII or, with
// `want_lf`, an LF; `size` if there is none. Plain text before the first
// such byte of a piece the line search has passed over already; this goes
// on from there, and over the short texts of fields, looking for both 64
// bytes at a time.
std::size_t SkipPlainText(const std::uint8_t* bytes, std::size_t i, std::size_t size,
                          bool want_lf) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
  while (size - i >= 64) {
    const auto* at = reinterpret_cast<const __m128i*>(bytes + i);
    __m128i a = _mm_loadu_si128(at), b = _mm_loadu_si128(at + 1);
    __m128i c = _mm_loadu_si128(at + 2), d = _mm_loadu_si128(at + 3);
    int hits = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)));
    if (want_lf) {
      hits |= _mm_movemask_epi8(
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, lf), _mm_cmpeq_epi8(b, lf)),
                       _mm_or_si128(_mm_cmpeq_epi8(c, lf), _mm_cmpeq_epi8(d, lf))));
    }
    if (hits != 0) break;
    i += 64;
  }
#endif
  while (i < size && bytes[i] < 0x80 && !(want_lf && bytes[i] == kLf)) ++i;
  return i;
}

// Whether any of the `size` bytes at `bytes` is a control byte, below 20h
// or 7Fh; most fields hold none, and are passed 16 bytes at a time.
bool HoldsControl(const std::uint8_t* bytes, std::size_t size) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i last_control = _mm_set1_epi8(0x1F), del = _mm_set1_epi8(0x7F);
  for (; size - i >= 16; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    // A byte at most 1Fh is its own minimum with 1Fh.
    __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, last_control), v),
                                _mm_cmpeq_epi8(v, del));
    if (_mm_movemask_epi8(hits) != 0) return true;
  }
#endif
  for (; i < size; ++i) {
    if (bytes[i] < 0x20 || bytes[i] == 0x7F) return true;
  }
  return false;
}

// Tells whether a line's text is blank, spaces and tabs alone, looking at
// its bytes up to the first that is neither.
class BlankTest final : public LineWatcher {
 public:
  void Start() { blank_ = true; }
  void Text(const std::uint8_t* from, std::size_t size, std::size_t) override {
    for (std::size_t i = 0; blank_ && i < size; ++i) blank_ = from[i] == ' ' || from[i] == '\t';
  }
  bool blank() const { return blank_; }

 private:
  bool blank_ = true;
};

// Watches the text of each line for what only shows in its bytes: an LF,
// UTF-8, Windows-1252 and UTF-16. A line counts as UTF-8 when every byte
// beyond ASCII in it belongs to a UTF-8 character: code page 437 text such
// as box drawing holds pairs that happen to be UTF-8 (CD BB for the corner
// of a double box), but hardly ever a whole line of them. Its first
// character is reported when the line ends, and so is an LF: one alone in
// a line that ends at a CR is text there, and anything else is LF line
// ends. The bytes of lines that are not UTF-8 are weighed for Windows-1252
// until the verdict is settled.
class TextScanner final : public LineWatcher {
 public:
  explicit TextScanner(FindingSink& sink) : sink_(sink) {}

  void StartLine(std::uint64_t line, std::size_t entry, const char* field,
                 std::size_t capacity) {
    line_ = line;
    entry_ = entry;
    field_ = field;
    capacity_ = capacity;
    column_ = 1;
    dropped_size_ = 0;
    maybe_utf8_ = true;
    first_ = {};
    pending_size_ = 0;
    line_lfs_ = 0;
    blank_.Start();
    evidence_.StartLine(line);
  }

  void Text(const std::uint8_t* from, std::size_t size, std::size_t plain) override {
    blank_.Text(from, size, plain);
    if (start_size_ < sizeof start_) KeepStart(from, size);
    KeepHead(from, size);
    KeepDropped(from, size);
    FindControls(from, size);
    FindNul(from + plain, size - plain, column_ + plain);
    // Where in this piece the line is known not to be UTF-8.
    std::size_t eight_bit_from = maybe_utf8_ ? size : 0;
    std::size_t i = maybe_utf8_ ? ContinueCharacter(from, size) : 0;
    if (!maybe_utf8_ && eight_bit_from == size) eight_bit_from = i;
    if (i < plain) i = plain;
    while (i < size) {
      if (maybe_utf8_) {
        i = SkipPlainText(from, i, size, WantLf());
      } else if (WantLf()) {
        const void* lf = std::memchr(from + i, kLf, size - i);
        i = lf != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - from)
                          : size;
      } else {
        break;
      }
      if (i == size) break;
      if (from[i] == kLf) {
        if (line_lfs_++ == 0) first_lf_column_ = column_ + i;
        ++i;
        continue;
      }
      // A byte beyond ASCII, while the line may still be UTF-8.
      Utf8Char c = DecodeUtf8(from + i, size - i);
      if (c.kind == Utf8Char::kInvalid) {
        maybe_utf8_ = false;
        eight_bit_from = i;
        ++i;
      } else if (c.kind == Utf8Char::kIncomplete) {
        pending_size_ = size - i;
        std::memcpy(pending_, from + i, pending_size_);
        pending_column_ = column_ + i;
        pending_before_ = i > 0 ? from[i - 1] : last_byte_;
        i = size;
      } else {
        Found(column_ + i, from + i, c);
        i += c.length;
      }
    }
    if (eight_bit_from < size && !evidence_.settled()) {
      evidence_.Add(from, size, eight_bit_from, column_, last_byte_);
    }
    last_byte_ = from[size - 1];
    column_ += size;
  }

  // Notes the first NUL byte of the file, at `column` of the line for the
  // first byte of the piece; EndLine reports it, in the same place whatever
  // the pieces were.
  void FindNul(const std::uint8_t* from, std::size_t size, std::uint64_t column) {
    if (nul_found_) return;
    const void* nul = std::memchr(from, 0, size);
    if (nul == nullptr) return;
    nul_found_ = true;
    nul_column_ = column + static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - from);
  }

  // The bytes behind the end mark, which are in no line: a NUL among them
  // is reported at the end mark, unless they are only padding, NULs and
  // Ctrl-Zs to the end of a disk's sector, as editors and DOS wrote them.
  class AfterEndMark final : public LineWatcher {
   public:
    AfterEndMark(TextScanner& scanner, std::uint64_t line, std::uint64_t column)
        : scanner_(scanner), line_(line), column_(column) {}
    void Text(const std::uint8_t* from, std::size_t size, std::size_t) override {
      if (scanner_.nul_found_) return;
      for (std::size_t i = 0; i < size && !(nul_ && other_); ++i) {
        if (from[i] == 0) nul_ = true;
        else if (from[i] != kEndMark) other_ = true;
      }
      if (!(nul_ && other_)) return;
      scanner_.StartLine(line_, 0, nullptr, 0);
      scanner_.nul_found_ = true;
      scanner_.Report(FindingKind::kNotText, column_);
    }

   private:
    TextScanner& scanner_;
    std::uint64_t line_, column_;
    bool nul_ = false, other_ = false;
  };

  // Whether the line's text is blank: empty, or spaces and tabs alone.
  bool blank() const { return blank_.blank(); }

  // The first bytes of the line beyond its field, which the converter drops.
  const std::uint8_t* dropped() const { return dropped_; }
  std::size_t dropped_size() const { return dropped_size_; }

  // Reports the line's first UTF-8 character if the whole line is UTF-8,
  // an LF in it, and a NUL byte that it holds; `end` is where its text
  // ended.
  void EndLine(LineEnd end) {
    if (line_lfs_ > 0) {
      if (line_lfs_ == 1 && end == LineEnd::kCr) {
        if (!lf_in_line_found_) Report(FindingKind::kLfInLine, first_lf_column_);
        lf_in_line_found_ = true;
      } else {
        Report(FindingKind::kLoneLf, first_lf_column_);
        lone_lf_found_ = true;
      }
    }
    CountUtf8();
    if (nul_column_ != 0) Report(FindingKind::kNotText, nul_column_);
    nul_column_ = 0;
    evidence_.EndLine();
    if (line_ == 1) csv_ = IsCsvHeader();
  }

  // Whether the first line, up to its CR or LF, is a row of CSV naming the
  // fields, after a UTF-8 byte order mark if it has one.
  bool Csv() const { return csv_; }

  // Whether the file is UTF-16: 0 by its byte order mark, 1 without one,
  // little-endian, 2 without one, big-endian, as its first bytes tell;
  // nothing when it is not.
  std::optional<std::uint64_t> Utf16() const {
    std::string_view start(reinterpret_cast<const char*>(start_), start_size_);
    if (Utf16ByteOrder(start)) return 0;
    if (std::optional<bool> big_endian = Utf16ByteOrderByNuls(start)) return *big_endian ? 2 : 1;
    return std::nullopt;
  }

  // Whether as many of the file's first bytes are kept as UTF-16 is told by.
  bool StartKept() const { return start_size_ == sizeof start_; }

  // Keeps the bytes of a line end among the file's first bytes: a CR, and
  // an LF behind it.
  void KeepLineEnd(std::uint64_t bytes) {
    static constexpr std::uint8_t kEnd[] = {kCr, kLf};
    for (std::uint64_t i = 0; i < bytes && i < 2 && start_size_ < sizeof start_; ++i) {
      start_[start_size_++] = kEnd[i];
    }
  }

  // Reports each control byte found in a field, in the order found.
  void ReportControlBytes() {
    for (std::size_t i = 0; i < control_kinds_; ++i) sink_.Report(controls_[control_order_[i]]);
  }

  // Reports what is found of the list's text as a whole, once it has been
  // read: its UTF-8, at the first line of it, or at the byte order mark,
  // with the lines of it counted, and its bytes beyond ASCII as Windows
  // text or code page 850, if they read so.
  void ReportWholeText() {
    if (utf8_.byte_count > 0) {
      utf8_.count = utf8_lines_;
      sink_.Report(utf8_);
    }
    EightBitEvidence::Verdict verdict = evidence_.verdict();
    bool windows = verdict == EightBitEvidence::Verdict::kWindows1252;
    if (!windows && verdict != EightBitEvidence::Verdict::kCp850) return;
    line_ = windows ? evidence_.first_windows_line() : evidence_.first_850_line();
    entry_ = 0;
    field_ = nullptr;
    Finding finding =
        At(windows ? FindingKind::kWindows1252 : FindingKind::kCp850,
           windows ? evidence_.first_windows_column() : evidence_.first_850_column());
    finding.bytes[0] = windows ? evidence_.first_windows_byte() : evidence_.first_850_byte();
    finding.byte_count = 1;
    sink_.Report(finding);
  }

 private:
  // An LF is looked for until LF line ends are found, and in a line only
  // until it holds two.
  bool WantLf() const { return !lone_lf_found_ && line_lfs_ < 2; }

  // Counts the control bytes of the part of the line that its field keeps:
  // a tab is text, and NUL and LF have findings of their own.
  void FindControls(const std::uint8_t* from, std::size_t size) {
    if (column_ > capacity_) return;
    auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(size, capacity_ + 1 - column_));
    if (!HoldsControl(from, kept)) return;
    for (std::size_t i = 0; i < kept; ++i) {
      std::uint8_t byte = from[i];
      if ((byte >= 0x20 && byte != 0x7F) || byte == 0 || byte == '\t' || byte == kLf) continue;
      std::uint8_t kind = byte == 0x7F ? 0 : byte;
      Finding& found = controls_[kind];
      if (found.count++ == 0) {
        control_order_[control_kinds_++] = kind;
        found = At(FindingKind::kControlByte, column_ + i);
        found.count = 1;
        found.bytes[0] = byte;
        found.byte_count = 1;
      }
    }
  }

  // Keeps the file's first bytes of text, which KeepLineEnd fills in with
  // the line ends between them.
  void KeepStart(const std::uint8_t* from, std::size_t size) {
    for (std::size_t i = 0; i < size && start_size_ < sizeof start_; ++i) {
      start_[start_size_++] = from[i];
    }
  }

  // Keeps the first bytes of the first line, for the CSV header.
  void KeepHead(const std::uint8_t* from, std::size_t size) {
    if (line_ != 1) return;
    std::size_t take = std::min(size, sizeof head_ - head_size_);
    std::memcpy(head_ + head_size_, from, take);
    head_size_ += take;
    head_cut_ = head_cut_ || take < size;
  }

  bool IsCsvHeader() const {
    std::string_view head(reinterpret_cast<const char*>(head_), head_size_);
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    std::size_t lf = head.find('\n');
    if (lf == head.npos && head_cut_) return false;
    return IsFieldNamesRow(head.substr(0, lf));
  }

  // Counts a line of UTF-8 text, every byte beyond ASCII in it part of a
  // UTF-8 character, and keeps the first; a byte order mark at the start
  // of the list is reported in its place, whatever the line.
  void CountUtf8() {
    bool utf8 = pending_size_ == 0 && first_.byte_count > 0 && maybe_utf8_;
    utf8_lines_ += utf8;
    if (utf8_.byte_count > 0 || (!utf8 && !bom_)) return;
    const FirstCharacter& first = bom_ ? FirstCharacter{1, 0xFEFF, {0xEF, 0xBB, 0xBF}, 3} : first_;
    utf8_ = At(FindingKind::kUtf8, first.column);
    utf8_.character = first.code;
    utf8_.byte_count = first.byte_count;
    std::memcpy(utf8_.bytes, first.bytes, sizeof utf8_.bytes);
  }

  struct FirstCharacter {
    std::uint64_t column = 0;
    char32_t code = 0;
    std::uint8_t bytes[4] = {};
    std::size_t byte_count = 0;
  };

  Finding At(FindingKind kind, std::uint64_t column) const {
    Finding finding{};
    finding.kind = kind;
    finding.line = line_;
    finding.column = column;
    finding.entry = entry_;
    finding.field = field_;
    finding.capacity = capacity_;
    return finding;
  }

  void Report(FindingKind kind, std::uint64_t column) { sink_.Report(At(kind, column)); }

  void KeepDropped(const std::uint8_t* from, std::size_t size) {
    std::uint64_t first = capacity_ + 1 + dropped_size_;  // the column wanted next
    if (dropped_size_ == kDroppedSample || column_ + size <= first) return;
    std::size_t skip = static_cast<std::size_t>(first - column_);
    std::size_t take = std::min(size - skip, kDroppedSample - dropped_size_);
    std::memcpy(dropped_ + dropped_size_, from + skip, take);
    dropped_size_ += take;
  }

  void Found(std::uint64_t column, const std::uint8_t* bytes, Utf8Char c) {
    if (line_ == 1 && column == 1 && c.code == 0xFEFF) {
      bom_ = true;  // the byte order mark, not text of the line
      return;
    }
    if (first_.byte_count > 0) return;
    first_.column = column;
    first_.code = c.code;
    first_.byte_count = c.length;
    std::memcpy(first_.bytes, bytes, c.length);
  }

  // Goes on with a character that the last piece began; returns where the
  // rest of the piece starts. A byte that cannot go on with it settles the
  // line as not UTF-8, and may be an LF: the rest starts there.
  std::size_t ContinueCharacter(const std::uint8_t* from, std::size_t size) {
    std::size_t i = 0;
    while (pending_size_ > 0 && i < size) {
      pending_[pending_size_++] = from[i++];
      Utf8Char c = DecodeUtf8(pending_, pending_size_);
      if (c.kind == Utf8Char::kInvalid) {
        maybe_utf8_ = false;
        // The bytes of the last piece that began it are weighed too.
        if (!evidence_.settled()) {
          evidence_.Add(pending_, pending_size_ - 1, 0, pending_column_, pending_before_);
        }
        pending_size_ = 0;
        return i - 1;
      }
      if (c.kind == Utf8Char::kValid) {
        Found(pending_column_, pending_, c);
        pending_size_ = 0;
      }
    }
    return i;
  }

  FindingSink& sink_;
  // The first place of each control byte and how often it came, by its
  // value, DEL in the place of NUL, which is never counted here.
  std::array<Finding, 32> controls_{};
  std::array<std::uint8_t, 32> control_order_{};  // their places there, as first found
  std::size_t control_kinds_ = 0;
  BlankTest blank_;
  bool lone_lf_found_ = false;
  bool lf_in_line_found_ = false;
  std::size_t line_lfs_ = 0;  // LFs found in the line, up to two
  std::uint64_t first_lf_column_ = 0;
  EightBitEvidence evidence_;
  std::uint8_t last_byte_ = 0;  // of the piece before
  std::uint8_t start_[64] = {};  // the file's first bytes, for UTF-16
  std::size_t start_size_ = 0;
  std::uint8_t head_[256] = {};  // of the first line
  std::size_t head_size_ = 0;
  bool head_cut_ = false;  // the first line is longer
  bool csv_ = false;
  bool bom_ = false;  // the list begins with a UTF-8 byte order mark
  Finding utf8_{};    // the UTF-8 finding, once a line of it is read
  std::uint64_t utf8_lines_ = 0;
  bool nul_found_ = false;
  std::uint64_t nul_column_ = 0;  // of a NUL found in the line, not yet reported
  std::uint64_t line_ = 1;
  std::size_t entry_ = 0;
  const char* field_ = nullptr;
  std::size_t capacity_ = 0;
  std::uint64_t column_ = 1;
  std::uint8_t dropped_[kDroppedSample] = {};
  std::size_t dropped_size_ = 0;
  bool maybe_utf8_ = true;
  FirstCharacter first_;
  std::uint8_t pending_[4] = {};
  std::size_t pending_size_ = 0;
  std::uint64_t pending_column_ = 0;
  std::uint8_t pending_before_ = 0;  // the byte in front of them
};

// How many entries' findings are held back, so that a finding that explains
// them can come first: the blank line that shifts every line after it.
constexpr std::size_t kHeldEntries = 16;

class HoldingSink final : public FindingSink {
 public:
  explicit HoldingSink(FindingSink& sink) : sink_(sink) {}

  void Report(const Finding& finding) override {
    if (holding_) {
      held_.push_back(finding);
    } else {
      sink_.Report(finding);
    }
  }

  // Reports `finding` ahead of whatever is held.
  void ReportFirst(const Finding& finding) {
    sink_.Report(finding);
    Release();
  }

  // Holds what comes from now on, until the next release.
  void Hold() { holding_ = true; }

  // Drops what is held.
  void Discard() { held_.clear(); }

  // Reports what is held, and holds nothing from now on.
  void Release() {
    for (const Finding& finding : held_) sink_.Report(finding);
    held_.clear();
    holding_ = false;
  }

 private:
  FindingSink& sink_;
  std::vector<Finding> held_;
  bool holding_ = true;
};

Finding ListFinding(FindingKind kind, std::uint64_t line, std::uint64_t column,
                    std::size_t entry) {
  Finding finding{};
  finding.kind = kind;
  finding.line = line;
  finding.column = column;
  finding.entry = entry;
  return finding;
}

std::string Where(const Finding& f) { return EntryPlace(f.entry, f.field); }

// The words of a cut: the bytes dropped, and the first of them.
std::string CutWords(const Finding& f) {
  std::string dropped;
  for (std::size_t i = 0; i < f.dropped_size; ++i) AppendCp437AsUtf8(f.dropped[i], dropped);
  return Where(f) + ": the line has " + std::to_string(f.capacity + f.count) +
         " bytes and the field holds " + std::to_string(f.capacity) +
         "; the converter drops the last " + std::to_string(f.count) + ", from here on: \"" +
         ShownText(dropped) + (f.count > f.dropped_size ? "..." : "") + "\"";
}

// The words of Windows text, by its first byte beyond ASCII.
std::string Windows1252Words(const Finding& f) {
  std::string shown;
  AppendCp437AsUtf8(f.bytes[0], shown);
  return "byte " + HexByte(f.bytes[0]) + " and the others beyond ASCII read as Windows text "
         "(Windows-1252), but the record file holds code page 437 and shows this one as " +
         shown + "; import the list with bbslist-import --encoding windows-1252";
}

// The words of code page 850, by its first byte that code page 437 reads
// otherwise.
std::string Cp850Words(const Finding& f) {
  std::string as437, as850;
  AppendCp437AsUtf8(f.bytes[0], as437);
  AppendUtf8(Cp850OnlyLetter(f.bytes[0]), as850);
  return "byte " + HexByte(f.bytes[0]) + " and the others beyond ASCII read as code page 850, "
         "which MS-DOS wrote in western Europe: this one is " + as850 + " there, but the "
         "record file holds code page 437 and shows it as " + as437 + "; import the list "
         "with bbslist-import --encoding cp850";
}

// The words of UTF-16, by its byte order mark or without one.
std::string Utf16Words(const Finding& f) {
  if (f.count != 0) {
    return std::string("the list is UTF-16 text without a byte order mark (") +
           (f.count == 2 ? "big" : "little") +
           "-endian), which the converter reads as single bytes, a NUL beside each "
           "letter; make a list of it with bbslist-import --encoding " +
           (f.count == 2 ? "utf-16be" : "utf-16le");
  }
  return "the list is UTF-16 text, as Windows saves \"Unicode\", which the converter "
         "reads as single bytes, a NUL beside each letter; make a list of it with "
         "bbslist-import, which reads UTF-16";
}

// The words of UTF-8 text, by its first character, or of the byte order
// mark that begins the list.
std::string Utf8Words(const Finding& f) {
  std::string bytes, shown;
  for (std::size_t i = 0; i < f.byte_count; ++i) {
    if (i > 0) bytes += ' ';
    AppendHex(bytes, f.bytes[i], 2);
    AppendCp437AsUtf8(f.bytes[i], shown);
  }
  std::string lines = std::to_string(f.count) + (f.count == 1 ? " line" : " lines");
  if (f.character == 0xFEFF && f.line == 1 && f.column == 1) {
    return Where(f) + ": bytes " + bytes + " are a UTF-8 byte order mark, which editors "
           "do not show: the converter takes them as the first 3 characters of the name, "
           "and the record file shows them as " + shown +
           (f.count > 0 ? "; " + lines + " of the list " + (f.count == 1 ? "holds" : "hold") +
                              " UTF-8 text besides"
                        : "") +
           "; save the list in code page 437, or convert it with bbslist-import, which "
           "leaves the mark out (reported once)";
  }
  return Where(f) + ": bytes " + bytes + " are " + DescribeCharacter(f.character) +
         " in UTF-8, but the record file holds code page 437 and shows them as " + shown +
         (f.count > 1 ? "; " + lines + " of the list are UTF-8 text like it" : "") +
         "; save the list in code page 437, or convert it with bbslist-import "
         "(reported once)";
}

// The words of a last group of fewer than eight lines, or of one blank
// line behind the last entry.
std::string ShortGroupWords(const Finding& f) {
  if (f.count == 1 && f.blank) {
    return "a blank line after the last entry makes entry " + std::to_string(f.entry) +
           " of its own, with every field empty; remove the blank line";
  }
  return EntryPlace(f.entry) + " has only " + std::to_string(f.count) +
         " of its 8 lines before the list ends, so the fields from line" +
         std::to_string(f.count + 1) + " on stay empty";
}

}  // namespace

std::string DescribeFinding(const Finding& f) {
  switch (f.kind) {
    case FindingKind::kCut:
      return CutWords(f);
    case FindingKind::kNotText:
      return "a NUL byte, which a text list hardly ever holds: the file does not look like "
             "a list (a record file, perhaps, or a picture), though the converter reads it "
             "as one";
    case FindingKind::kBlankLineGroups:
      return DescribeBlankName(f.line, f.entry, f.blank_lines,
                               "make the list with bbslist-import ");
    case FindingKind::kLoneLf:
      return Where(f) +
             ": LF without a CR in front of it, which the converter does not take as a "
             "line end; a list saved with LF line ends reads as one long line "
             "(reported once); make a list with CR LF line ends with bbslist-import";
    case FindingKind::kLfInLine:
      return Where(f) +
             ": an LF inside the line, which the converter keeps as a character of the "
             "text (an MS-DOS screen shows it as \xe2\x97\x99) (reported once)";
    case FindingKind::kCrCrLf:
      return "the line ends in CR CR LF, as a list with CR LF line ends that was converted "
             "once more has it: the converter reads such an end as a line end and an empty "
             "line, so that every field after the first one shifts (reported once); make "
             "the list right with bbslist-import";
    case FindingKind::kWindows1252:
      return Windows1252Words(f);
    case FindingKind::kUtf16:
      return Utf16Words(f);
    case FindingKind::kUtf8:
      return Utf8Words(f);
    case FindingKind::kCp850:
      return Cp850Words(f);
    case FindingKind::kCsv:
      return "the first line names the fields as the first row of a table saved as CSV "
             "does: the converter reads each row as one line, not as an entry; make the list "
             "with bbslist-import --from csv";
    case FindingKind::kAfterEndMark:
      return "Ctrl-Z ends the list here: the " + std::to_string(f.count) +
             " bytes behind it are ignored";
    case FindingKind::kTooMany:
      return EntryPlace(f.entry) + " of " + std::to_string(f.count) +
             " starts here, but the converter holds at most " + std::to_string(kTableSlots) +
             " entries: it stops with status 1 and writes no BBSLIST.INF; " +
             (f.blank ? "the lines from here to the end are blank: delete them"
                      : "split the list");
    case FindingKind::kShortGroup:
      return ShortGroupWords(f);
    case FindingKind::kEmptyList:
      return "the list is empty: " + EmptyListWords();
    case FindingKind::kControlByte:
      return Where(f) + ": the field holds " + DescribeControlByte(f.bytes[0]) +
             "; the record keeps it as it is, for the MS-DOS programs that read it to print (" +
             (f.count == 1 ? std::string("once") : std::to_string(f.count) + " times") +
             " in the list's fields; reported once for this byte)";
  }
  return {};
}

namespace {

// Reads the entries of a list, reporting what is found in each, and keeps
// what the findings of the whole list need from one group to the next.
class EntryWalk {
 public:
  EntryWalk(ListReader& reader, TextScanner& scanner, HoldingSink& sink)
      : reader_(reader), scanner_(scanner), sink_(sink) {}

  // Reads the list to its end, or to a failed read, whose error it returns.
  platform::OsError Run() {
    for (std::size_t entry = 1;; ++entry) {
      if (entry > kTableSlots) return CountTheRest(entry);
      if (entry == kHeldEntries + 1 && !shift_) sink_.Release();
      Group group = ReadGroup(entry);
      bool at_end = reader_.AtEnd();
      if (!reader_.error().ok()) return reader_.error();
      if (SaidInstead(entry, at_end)) return {};
      if (group.blank_name && (group.text_after_name || !at_end) && !shift_) {
        shift_ = ListFinding(FindingKind::kBlankLineGroups, group.first_line, 1, entry);
        sink_.Hold();
      }
      if (!at_end) continue;
      if (group.lines == 0) {
        sink_.Report(ListFinding(FindingKind::kEmptyList, group.first_line, 1, entry));
      } else if (group.lines < kTextFields) {
        Finding short_group = ListFinding(FindingKind::kShortGroup, group.first_line, 1, entry);
        short_group.count = group.lines;
        short_group.blank = group.blank;
        sink_.Report(short_group);
      }
      break;
    }
    SayOfTheWholeList();
    return ReportAfterEndMark();
  }

 private:
  // What the lines of one group were.
  struct Group {
    std::uint64_t first_line = 0;
    std::size_t lines = 0;         // there: with text or a line end
    bool blank = false;            // the first of them is empty
    bool blank_name = false;       // the name is a blank line
    bool text_after_name = false;  // a line after it holds text
  };

  // Reads the group of entry `entry`, its findings reported as each line
  // ends.
  Group ReadGroup(std::size_t entry) {
    Group group;
    group.first_line = reader_.line();
    ListEntry scratch;
    std::size_t index = 0;
    ForEachTextField(scratch, [&](const char* label, auto& field) {
      bool is_name = index++ == 0;
      scanner_.StartLine(reader_.line(), entry, label, sizeof field.chars);
      std::uint64_t start = reader_.position();
      LineInfo info = reader_.ReadLine(field, &scanner_);
      scanner_.EndLine(info.end);
      std::uint64_t end_bytes = reader_.position() - start - info.length;
      if (info.end == LineEnd::kCr) {
        scanner_.KeepLineEnd(end_bytes);
        NoteCrEnd(info, end_bytes);
      }
      if (info.length > info.kept) ReportCut(info, entry, label, sizeof field.chars);
      // A line is there if it has text or a line end; the lines that the
      // end of the list cuts off read as empty.
      if (info.length > 0 || info.end == LineEnd::kCr) {
        if (++group.lines == 1) group.blank = info.length == 0;
        blank_lines_.Line(info.line, scanner_.blank());
      }
      if (is_name) {
        group.blank_name = info.length == info.kept &&
                           IsBlankLine({reinterpret_cast<const char*>(field.chars), info.kept});
      } else if (info.length > 0) {
        group.text_after_name = true;
      }
    });
    return group;
  }

  // A line ended at a CR, `end_bytes` of line end with what follows it:
  // an empty line ended by CR LF behind a CR alone is a CR CR LF line end.
  void NoteCrEnd(const LineInfo& info, std::uint64_t end_bytes) {
    if (lone_cr_ && info.length == 0 && end_bytes == 2 && !cr_cr_lf_reported_) {
      cr_cr_lf_reported_ = true;
      sink_.Report(ListFinding(FindingKind::kCrCrLf, lone_cr_line_, lone_cr_column_, 0));
    }
    lone_cr_ = end_bytes == 1;
    lone_cr_line_ = info.line;
    lone_cr_column_ = info.length + 1;
  }

  void ReportCut(const LineInfo& info, std::size_t entry, const char* label,
                 std::size_t capacity) {
    Finding cut = ListFinding(FindingKind::kCut, info.line, info.kept + 1, entry);
    cut.field = label;
    cut.capacity = capacity;
    cut.count = info.length - info.kept;
    cut.dropped_size = scanner_.dropped_size();
    std::memcpy(cut.dropped, scanner_.dropped(), cut.dropped_size);
    sink_.Report(cut);
  }

  // Whether the list is UTF-16 or a table of CSV, which is then reported
  // alone, in place of what its bytes would give the converter. UTF-16 is
  // told by the file's first bytes, once they are in, while the findings
  // are still held.
  bool SaidInstead(std::size_t entry, bool at_end) {
    bool tell_utf16 = !utf16_told_ && (scanner_.StartKept() || at_end || entry == kHeldEntries);
    utf16_told_ = utf16_told_ || tell_utf16;
    if (std::optional<std::uint64_t> utf16 = tell_utf16 ? scanner_.Utf16() : std::nullopt) {
      sink_.Discard();
      Finding finding = ListFinding(FindingKind::kUtf16, 1, 1, 0);
      finding.count = *utf16;
      sink_.ReportFirst(finding);
      return true;
    }
    if (entry == 1 && scanner_.Csv()) {
      sink_.Discard();
      sink_.ReportFirst(ListFinding(FindingKind::kCsv, 1, 1, 0));
      return true;
    }
    return false;
  }

  // Counts the entries from `entry`, the first past the converter's
  // table, as the converter would read them on, so that a front end can
  // show and split them, and reports them as too many.
  platform::OsError CountTheRest(std::size_t entry) {
    Finding too_many = ListFinding(FindingKind::kTooMany, reader_.line(), 1, entry);
    too_many.blank = true;
    ListEntry scratch;
    BlankTest blank;
    for (too_many.count = entry;; ++too_many.count) {
      ForEachTextField(scratch, [&](const char*, auto& field) {
        blank.Start();
        LineInfo info = reader_.ReadLine(field, &blank);
        if (info.length == 0 && info.end != LineEnd::kCr) return;  // no line
        blank_lines_.Line(info.line, blank.blank());
        too_many.blank = too_many.blank && blank.blank();
      });
      if (!reader_.error().ok()) return reader_.error();
      if (reader_.AtEnd()) break;
    }
    SayOfTheBlankLines();
    sink_.Report(too_many);
    scanner_.ReportControlBytes();
    scanner_.ReportWholeText();
    return {};
  }

  // The findings that wait for the whole list to be read.
  void SayOfTheWholeList() {
    SayOfTheBlankLines();
    scanner_.ReportControlBytes();
    scanner_.ReportWholeText();
  }

  // Blank lines between the groups, found at the first, reported once the
  // whole list tells where its blank lines stand.
  void SayOfTheBlankLines() {
    if (!shift_) return;
    shift_->blank_lines = blank_lines_;
    sink_.ReportFirst(*shift_);
  }

  // The bytes behind the end mark, which the converter never reads.
  platform::OsError ReportAfterEndMark() {
    if (!reader_.AtEndMark()) return {};
    std::uint64_t line = reader_.line(), column = reader_.column();
    TextScanner::AfterEndMark watcher(scanner_, line, column);
    std::uint64_t ignored = reader_.CountBytesAfterEndMark(&watcher);
    if (!reader_.error().ok()) return reader_.error();
    if (ignored > 0) {
      Finding rest = ListFinding(FindingKind::kAfterEndMark, line, column, 0);
      rest.count = ignored;
      sink_.Report(rest);
    }
    return {};
  }

  ListReader& reader_;
  TextScanner& scanner_;
  HoldingSink& sink_;
  // Blank lines between the groups, found at the first; the findings after
  // it wait for the report of it.
  std::optional<Finding> shift_;
  BlankLines blank_lines_;
  // A line that ended at a CR without an LF, and where: the first half of
  // a CR CR LF line end, if an empty line ended by CR LF follows.
  bool lone_cr_ = false;
  std::uint64_t lone_cr_line_ = 0, lone_cr_column_ = 0;
  bool cr_cr_lf_reported_ = false;
  bool utf16_told_ = false;
};

}  // namespace

platform::OsError CheckList(platform::FileHandle list, FindingSink& final_sink) {
  auto buffer = std::unique_ptr<ListReadBuffer>(new ListReadBuffer);
  ListReader reader(platform::CurrentToolOs(), list, buffer->bytes);
  HoldingSink sink(final_sink);
  TextScanner scanner(sink);
  platform::OsError error = EntryWalk(reader, scanner, sink).Run();
  sink.Release();
  return error;
}
