// Feeds arbitrary bytes to the check as a list. The findings must match what
// a plain byte-by-byte reading of the line rules finds, whatever the read
// size, and a list the check passes as clean must convert without a cut
// line or an LF in a field.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "charset/utf16.h"
#include "companions/list_check.h"
#include "companions/record_text.h"
#include "list/list_entry.h"
#include "tests/doubles/in_process_run.h"
#include "tests/fuzz/require.h"

namespace {

constexpr std::size_t kCapacities[8] = {20, 14, 20, 14, 7, 80, 80, 80};

// The lines the converter reads, found one byte at a time.
struct Reference {
  struct Line {
    std::uint64_t number;
    std::size_t length;
    bool has_lf;
    std::size_t field;
    std::string text;
    std::size_t end;  // bytes of its line end: 0, 1 for a CR alone, 2 for CR LF
  };
  std::vector<Line> lines;
  bool too_many = false;
  bool end_mark_with_bytes_behind = false;
};

Reference ReadReference(const std::string& list) {
  Reference ref;
  std::size_t end = std::min(list.find('\x1a'), list.size());
  std::size_t at = 0;
  std::uint64_t number = 1;
  for (std::size_t group = 1;; ++group) {
    if (group > kTableSlots) {
      ref.too_many = true;
      return ref;
    }
    for (std::size_t field = 0; field < 8; ++field) {
      std::size_t start = at;
      while (at < end && list[at] != '\r') ++at;
      std::string text = list.substr(start, at - start);
      std::size_t line_end = 0;
      if (at < end) {
        ++at;
        ++number;
        line_end = 1;
        if (at < end && list[at] == '\n') {
          ++at;
          line_end = 2;
        }
      }
      ref.lines.push_back(
          {number - (line_end > 0), text.size(), text.find('\n') != std::string::npos, field, text,
           line_end});
    }
    if (at >= end) break;
  }
  ref.end_mark_with_bytes_behind = end + 1 < list.size();
  return ref;
}

// Whether the first line of `list`, as the converter reads it (to a CR or
// the end mark), up to an LF within its first 256 bytes, after a UTF-8 byte
// order mark, is a row of two or more cells parted by commas or semicolons
// that each name a field, blanks and one pair of quotes around it aside.
bool FirstLineNamesFields(const std::string& list) {
  std::string line = list.substr(0, std::min(list.find('\x1a'), list.size()));
  line = line.substr(0, std::min(line.find('\r'), line.size()));
  std::string head = line.substr(0, 256);
  if (head.rfind("\xEF\xBB\xBF", 0) == 0) head.erase(0, 3);
  std::size_t lf = head.find('\n');
  if (lf == std::string::npos && line.size() > 256) return false;
  head = head.substr(0, lf);
  const char* labels[8] = {"name", "line2", "line3", "line4", "line5", "line6", "line7", "line8"};
  auto trim = [](std::string text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
  };
  for (char separator : {',', ';'}) {
    std::vector<std::string> cells(1);
    for (char c : head) {
      if (c == separator) {
        cells.emplace_back();
      } else {
        cells.back() += c;
      }
    }
    bool all = cells.size() >= 2;
    for (std::string cell : cells) {
      cell = trim(cell);
      if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') {
        cell = trim(cell.substr(1, cell.size() - 2));
      }
      for (char& c : cell) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      all = all && cell.find('"') == std::string::npos &&
            std::find(std::begin(labels), std::end(labels), cell) != std::end(labels);
    }
    if (all) return true;
  }
  return false;
}

bool Same(const std::vector<Finding>& a, const std::vector<Finding>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].line != b[i].line || a[i].column != b[i].column ||
        a[i].count != b[i].count || a[i].character != b[i].character) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string list(reinterpret_cast<const char*>(data), size);
  CheckOutcome whole = CheckListFromMemory(list, 1 << 20);
  Require(whole.error.ok(), "reads in memory do not fail");
  CheckOutcome pieces = CheckListFromMemory(list, 1 + size % 13);
  Require(Same(whole.findings, pieces.findings), "the same findings whatever the read size");

  // UTF-16, by its mark or by its NULs in the file's first bytes (those
  // the converter reads, up to a Ctrl-Z), is said alone.
  std::string start = list.substr(0, std::min<std::size_t>({list.find('\x1a'), 64, size}));
  bool utf16 = Utf16ByteOrder(start) || Utf16ByteOrderByNuls(start);
  bool said_utf16 = std::any_of(whole.findings.begin(), whole.findings.end(),
                                [](const Finding& f) { return f.kind == FindingKind::kUtf16; });
  Require(said_utf16 == utf16, "UTF-16 is said by the file's first bytes");
  if (utf16) {
    Require(whole.findings.size() == 1, "UTF-16 is one finding, in place of the rest");
    return 0;
  }
  // A table saved as CSV, by its row of field names, is said alone.
  if (FirstLineNamesFields(list)) {
    Require(whole.findings.size() == 1 && whole.findings[0].kind == FindingKind::kCsv,
            "CSV is one finding, in place of the rest");
    return 0;
  }
  Reference ref = ReadReference(list);
  std::vector<Finding> cuts;
  std::size_t lone_lf = 0, lf_in_line = 0, too_many = 0, after_mark = 0, shifts = 0,
              not_text = 0, cr_cr_lf = 0, utf8 = 0;
  for (const Finding& f : whole.findings) {
    if (f.kind == FindingKind::kBlankLineGroups) ++shifts;
    if (f.kind == FindingKind::kNotText) ++not_text;
    Require(f.line >= 1 && f.column >= 1, "positions count from 1");
    std::string words = DescribeFinding(f), quoted;
    Require(!words.empty(), "every finding has words");
    // The words as --format json writes them read back as they were.
    AppendJsonLine(JsonText(words, TextCoding::kUtf8), quoted);
    nlohmann::json parsed = nlohmann::json::parse(quoted, nullptr, false);
    Require(parsed.is_string() && parsed.get<std::string>() == words, "the words in JSON");
    if (f.kind == FindingKind::kCut) cuts.push_back(f);
    if (f.kind == FindingKind::kLoneLf) ++lone_lf;
    if (f.kind == FindingKind::kLfInLine) ++lf_in_line;
    if (f.kind == FindingKind::kCrCrLf) ++cr_cr_lf;
    if (f.kind == FindingKind::kTooMany) ++too_many;
    if (f.kind == FindingKind::kAfterEndMark) ++after_mark;
    Require(f.kind != FindingKind::kCsv, "no CSV is found where the first line names no fields");
    if (f.kind == FindingKind::kUtf8) {
      Require(f.byte_count >= 2 && f.byte_count <= 4 && f.character >= 0x80,
              "a UTF-8 finding names a character beyond ASCII");
      Require(++utf8 == 1, "UTF-8 is reported once");
      Require((f.character == 0xFEFF && f.line == 1 && f.column == 1) ==
                  (list.rfind("\xEF\xBB\xBF", 0) == 0),
              "a byte order mark at the start is named as one, and only there");
    }
  }

  // Every line longer than its field, and nothing else, is a cut. An LF
  // alone in a line ended by a CR is text; any other LF is LF line ends,
  // after which no LF is looked for.
  std::size_t cut = 0;
  bool any_lone_lf = false, any_lf_in_line = false, any_cr_cr_lf = false;
  for (std::size_t i = 0; i < ref.lines.size(); ++i) {
    const Reference::Line& line = ref.lines[i];
    if (line.has_lf && !any_lone_lf) {
      bool alone = std::count(line.text.begin(), line.text.end(), '\n') == 1 && line.end > 0;
      (alone ? any_lf_in_line : any_lone_lf) = true;
    }
    if (i > 0 && ref.lines[i - 1].end == 1 && line.length == 0 && line.end == 2) {
      any_cr_cr_lf = true;
    }
    std::size_t capacity = kCapacities[line.field];
    if (line.length <= capacity) continue;
    Require(cut < cuts.size(), "each overlong line is reported");
    Require(cuts[cut].line == line.number && cuts[cut].column == capacity + 1 &&
                cuts[cut].count == line.length - capacity,
            "a cut names its line, the first byte dropped and how many");
    Require(std::string(reinterpret_cast<const char*>(cuts[cut].dropped), cuts[cut].dropped_size) ==
                line.text.substr(capacity, kDroppedSample),
            "a cut shows the first bytes it drops");
    ++cut;
  }
  Require(cut == cuts.size(), "no cut is reported that the converter does not make");
  Require(lone_lf == (any_lone_lf ? 1u : 0u), "LF line ends are reported, once");
  Require(lf_in_line == (any_lf_in_line ? 1u : 0u), "an LF alone in a line is reported, once");
  Require(cr_cr_lf == (any_cr_cr_lf ? 1u : 0u), "CR CR LF line ends are reported, once");
  Require(too_many == (ref.too_many ? 1u : 0u), "a 513th entry is reported");
  if (!ref.too_many) {
    // Behind the end mark, NULs and Ctrl-Zs alone are the padding of a
    // disk's sector, no sign of a file that is not text.
    std::size_t mark = std::min(list.find('\x1a'), list.size());
    std::string behind = list.substr(std::min(mark + 1, list.size()));
    bool nul = list.substr(0, mark).find('\0') != std::string::npos ||
               (behind.find('\0') != std::string::npos &&
                behind.find_first_not_of(std::string("\0\x1a", 2)) != std::string::npos);
    Require(not_text == (nul ? 1u : 0u), "a NUL byte is reported, once");
  }
  // A group whose name is blank while the list goes on behind it is the
  // shift of blank lines between groups, reported once and first when it
  // comes among the first 16 groups.
  std::size_t groups = ref.lines.size() / 8;
  std::size_t first_shift = 0;
  for (std::size_t g = 0; g < groups && first_shift == 0; ++g) {
    const std::string& name = ref.lines[g * 8].text;
    bool blank = name.size() <= 20 && name.find_first_not_of(" \t") == std::string::npos;
    bool more = g + 1 < groups || ref.too_many;
    for (std::size_t f = 1; f < 8 && !more; ++f) more = ref.lines[g * 8 + f].length > 0;
    if (blank && more) first_shift = g + 1;
  }
  Require(shifts == (first_shift != 0 ? 1u : 0u), "blank lines between groups are reported once");
  if (first_shift != 0 && first_shift <= 16) {
    Require(whole.findings.front().kind == FindingKind::kBlankLineGroups &&
                whole.findings.front().entry == first_shift,
            "the shift comes first, at its entry");
  }
  Require(after_mark == (!ref.too_many && ref.end_mark_with_bytes_behind ? 1u : 0u),
          "bytes behind the Ctrl-Z are reported");

  // Each control byte in the part of a line that its field keeps, but a
  // tab, NUL and LF, is one finding at its first place, counting them all.
  struct Control {
    std::uint64_t line = 0, column = 0, count = 0;
  };
  Control controls[128];
  for (const Reference::Line& line : ref.lines) {
    std::size_t kept = std::min(line.length, kCapacities[line.field]);
    for (std::size_t i = 0; i < kept; ++i) {
      auto byte = static_cast<std::uint8_t>(line.text[i]);
      if ((byte >= 0x20 && byte != 0x7F) || byte == 0 || byte == '\t' || byte == '\n') continue;
      if (controls[byte].count++ == 0) controls[byte] = {line.number, i + 1, 1};
    }
  }
  std::size_t control_findings = 0;
  for (const Finding& f : whole.findings) {
    if (f.kind != FindingKind::kControlByte) continue;
    ++control_findings;
    const Control& wanted = controls[f.bytes[0] & 0x7F];
    Require(f.byte_count == 1 && f.line == wanted.line && f.column == wanted.column &&
                f.count == wanted.count,
            "a control byte is reported at its first place, with its count");
  }
  Require(control_findings == static_cast<std::size_t>(std::count_if(
                                  std::begin(controls), std::end(controls),
                                  [](const Control& c) { return c.count > 0; })),
          "every control byte in a field is reported, once");

  if (whole.findings.empty()) {
    ReadOutcome read = ReadListFromMemory(list, 1 << 20);
    Require(!read.status, "a clean list converts");
    Require(read.entries.size() * 8 == ref.lines.size(), "a clean list has whole groups");
    for (std::size_t i = 0; i < read.entries.size(); ++i) {
      std::size_t field = 0;
      ForEachTextField(read.entries[i], [&](const char*, const auto& text) {
        const Reference::Line& line = ref.lines[i * 8 + field++];
        Require(text.length == line.length, "a clean list loses no byte");
        Require(std::memchr(text.chars, '\n', text.length) == nullptr,
                "a clean list has no LF in a field");
      });
    }
  }
  return 0;
}
