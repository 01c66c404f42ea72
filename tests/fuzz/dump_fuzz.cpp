// Feeds arbitrary bytes to bbslist-dump as a record file, in both formats.
// The status must say whether the bytes were whole, sound records, and so
// must the import's rule of a record file; the JSON must parse and hold
// every whole record; a clean list dump must convert back to the same
// texts, and to the same record file byte for byte unless the dump said of
// a record what a list cannot carry.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/dump.h"
#include "charset/cp437.h"
#include "charset/utf8.h"
#include "companions/record_text.h"
#include "list/list_entry.h"
#include "tests/doubles/fault_os.h"
#include "tests/doubles/in_process_run.h"
#include "tests/doubles/memory_os.h"
#include "tests/fuzz/require.h"

namespace {

// Works out from the raw bytes alone, with its own table of field sizes, what a dump has to
// report, then runs the dump in process and compares. Each input goes through three runs, as JSON,
// as a list and as plain decoding, each with its own read size. The list run is also read back
// into entries, which are compared with the input's bytes.
constexpr std::size_t kCapacities[8] = {20, 14, 20, 14, 7, 80, 80, 80};

struct Dumped {
  // Stays -1 unless the run sets it, which matches neither status, 0 or 1, that the checks accept.
  int status = -1;
  std::string out;
  std::string errors;
};

Dumped Run(const std::string& records, std::vector<std::string_view> args,
           std::size_t read_size) {
  MemoryOs files;
  files.input = records;
  files.read_size = read_size;
  FaultOs os(files);
  Dumped dumped;
  RunWith(os, [&] { dumped.status = RunDump(args); });
  dumped.out = os.console;
  dumped.errors = os.errors;
  return dumped;
}

Dumped Dump(const std::string& records, std::string_view format, std::size_t read_size) {
  return Run(records, {"--format", format, "-"}, read_size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string records(reinterpret_cast<const char*>(data), size);
  std::size_t whole = size / kRecordSize;
  bool too_long = false, holds_stop = false;
  for (std::size_t r = 0; r < whole; ++r) {
    std::size_t at = r * kRecordSize;
    for (std::size_t capacity : kCapacities) {
      auto length = static_cast<std::uint8_t>(records[at]);
      too_long = too_long || length > capacity;
      // The cut to `capacity` keeps an overlong length byte from pulling the next field into this
      // text: a length of 200 in the first field still reads 20 bytes.
      std::string text = records.substr(at + 1, std::min<std::size_t>(length, capacity));
      holds_stop = holds_stop || text.find_first_of("\r\x1a") != std::string::npos;
      // Fields have a fixed width, so the step is the capacity plus the length byte, however short
      // the text is.
      at += capacity + 1;
    }
  }
  // Empty input counts as sound here, with no records to dump, yet the import's rule must not take
  // it for a record file; hence `size > 0` below.
  bool sound = size % kRecordSize == 0 && !too_long;
  Require(LooksLikeRecordFile(records) == (sound && size > 0),
          "the import's rule of a record file is whole, sound records");

  // The remainder plus one gives reads of 1 to 600 bytes, never 0, and the same input always
  // repeats the same size: 650 bytes are read 51 at a time.
  Dumped json = Dump(records, "json", 1 + size % 600);
  Require(json.status == (sound ? 0 : 1), "the JSON status tells sound records");
  // With exceptions off, bad JSON gives a discarded value, which is no array and so fails the next
  // check.
  nlohmann::json parsed = nlohmann::json::parse(json.out, nullptr, false);
  Require(parsed.is_array() && parsed.size() == whole, "the JSON holds every whole record");
  for (std::size_t r = 0; r < whole; ++r) {
    const nlohmann::json& entry = parsed[r];
    Require(entry.size() == 9 && entry["value"].is_number_unsigned(), "nine members");
    // The eight capacities add up to 315, and their length bytes make 323, where the value starts,
    // low byte first: 34h 12h is 1234h.
    auto value = static_cast<std::uint8_t>(records[r * kRecordSize + 323]) |
                 static_cast<std::uint8_t>(records[r * kRecordSize + 324]) << 8;
    Require(entry["value"] == value, "the value as stored");
  }

  Dumped dat = Dump(records, "dat", 1 + size % 700);
  Require(dat.status == (sound && !holds_stop ? 0 : 1), "the dat status tells sound records");
  if (dat.status == 0 && whole > 0 && whole <= kTableSlots) {
    ReadOutcome again = ReadListFromMemory(dat.out, 1 << 20);
    Require(!again.status && again.entries.size() == whole, "the dump converts back");
    for (std::size_t r = 0; r < whole; ++r) {
      const auto* back = reinterpret_cast<const char*>(&again.entries[r]);
      std::size_t at = 0;
      for (std::size_t capacity : kCapacities) {
        std::size_t length = static_cast<std::uint8_t>(records[r * kRecordSize + at]);
        // Compares the length byte and the text, but not the bytes behind the text up to the
        // capacity; only the whole comparison below covers those.
        Require(std::string_view(back + at, length + 1) ==
                    std::string_view(records).substr(r * kRecordSize + at, length + 1),
                "converted back, each text is the same");
        at += capacity + 1;
      }
    }
    if (dat.errors.empty()) {
      Require(std::string_view(reinterpret_cast<const char*>(again.entries.data()),
                               whole * kRecordSize) == records,
              "a dump that says nothing converts back byte for byte");
    }
  }
  // Any bytes decode, one character each, and encode back to themselves.
  Dumped decoded = Run(records, {"--decode", "-"}, 1 + size % 300);
  Require(decoded.status == 0, "any bytes decode");
  std::u32string characters;
  for (std::size_t i = 0; i < decoded.out.size();) {
    Utf8Char c = DecodeUtf8(reinterpret_cast<const std::uint8_t*>(decoded.out.data()) + i,
                            decoded.out.size() - i);
    Require(c.kind == Utf8Char::kValid, "the decoding is UTF-8");
    characters += c.code;
    i += c.length;
  }
  Require(characters.size() == size, "one character a byte");
  for (std::size_t i = 0; i < size; ++i) {
    // A character without a code page 437 byte gives an empty optional, which equals no byte and
    // so fails too.
    Require(Cp437FromUnicode(characters[i]) == data[i], "each character encodes to its byte");
  }
  return 0;
}
