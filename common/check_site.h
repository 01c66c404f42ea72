// The places where the program checks an operation and may stop. Each has a
// fixed location, printed in the fatal stop's line as two groups of four
// hexadecimal digits, so that a user can tell from the line alone which
// operation failed. The README lists them.
#pragma once

#include <cstdint>

struct CheckSite {
  std::uint16_t segment;
  std::uint16_t offset;
};

// The run itself.
inline constexpr CheckSite kSiteListTestClose{0x0001, 0x0010};
inline constexpr CheckSite kSiteMissingListMessage{0x0001, 0x0020};
inline constexpr CheckSite kSiteDoneMessage{0x0001, 0x0030};
// Memory.
inline constexpr CheckSite kSiteTableMemory{0x0002, 0x0010};
inline constexpr CheckSite kSiteEntryMemory{0x0002, 0x0020};
// Reading the list.
inline constexpr CheckSite kSiteListRead{0x0003, 0x0010};
inline constexpr CheckSite kSiteTooManyMessage{0x0003, 0x0020};
// Writing the record file.
inline constexpr CheckSite kSiteRecordRoom{0x0004, 0x0008};
inline constexpr CheckSite kSiteRecordCreate{0x0004, 0x0010};
inline constexpr CheckSite kSiteRecordWrite{0x0004, 0x0020};
inline constexpr CheckSite kSiteRecordClose{0x0004, 0x0030};
