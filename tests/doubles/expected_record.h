// The bytes a record must hold, built in the test from the record layout
// (a length byte and room for 20, 14, 20, 14, 7, 80, 80 and 80 characters,
// then zeros to 512), independently of the program's own layout code.
#pragma once

#include <string>
#include <vector>

// The record whose fields hold `texts` in order; fields not given are empty.
inline std::string ExpectedRecord(const std::vector<std::string>& texts) {
  const std::size_t capacities[] = {20, 14, 20, 14, 7, 80, 80, 80};
  std::string record;
  for (std::size_t field = 0; field < 8; ++field) {
    std::string text = field < texts.size() ? texts[field].substr(0, capacities[field]) : "";
    record += static_cast<char>(text.size());
    record += text;
    record.append(capacities[field] - text.size(), '\0');
  }
  record.resize(512, '\0');
  return record;
}
