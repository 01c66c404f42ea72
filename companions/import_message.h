// What an import says of its input, as data first: a kind, a place, the
// entry and field, the character and substitute it is about and the options
// it names, and the words for a person made from them. A front end shows
// the words, or hands the data to a program, which then never reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "companions/kinds.h"
#include "platform/os.h"

// A place in the input: a 1-based line and column. The column counts bytes
// of UTF-8 and code page 437 text, and characters of the others.
struct InputPosition {
  std::uint64_t line;
  std::uint64_t column;
};

struct ImportMessage {
  bool error = false;  // an error, or a warning
  ImportKind kind = ImportKind::kNotShown;
  InputPosition at{1, 1};
  std::size_t entry = 0;              // from 1; 0 when it is about no one entry
  std::optional<std::size_t> field;   // 0 for the name to 7 for line8
  std::optional<char32_t> character;  // the character it is about
  std::string substitute;             // the substitute taken or offered, UTF-8
  std::vector<std::string> options;   // options of the command line it names
  std::string text;                   // the words for a person
};

// Why the import could not do what it was asked, in one form wherever it
// fails: the message's kind and words, and the system's own code where the
// system refused (ok where it did not).
struct Refusal {
  ImportKind kind;
  std::string text;
  platform::OsError error{};
};
