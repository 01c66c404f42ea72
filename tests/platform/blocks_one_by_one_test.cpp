// Blocks written one by one, as MS-DOS and Windows write them: each call's
// result as the system gives it, and what the seam's WriteBlocks says of
// the whole.
#include "platform/blocks_one_by_one.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Block;
using platform::IoResult;
using platform::OsError;
using platform::WriteBlocksOneByOne;

TEST(BlocksOneByOne, StopsAtTheFirstShortOrFailedWrite) {
  struct Case {
    const char* what;
    std::vector<IoResult> answers;  // what each call of the system stores
    IoResult whole;
    std::string stored;
    std::size_t calls;
  };
  const OsError full{28};
  const Case cases[] = {
      {"all stored", {{3, {}}, {2, {}}, {4, {}}}, {9, {}}, "abcdeFGHI", 3},
      {"a short write in the second block", {{3, {}}, {1, {}}}, {4, {}}, "abcd", 2},
      {"a write of nothing", {{3, {}}, {0, {}}}, {3, {}}, "abc", 2},
      {"a failure after some bytes tells them, not the failure",
       {{3, {}}, {0, full}}, {3, {}}, "abc", 2},
      {"a failure at once is the failure", {{0, full}}, {0, full}, "", 1},
  };
  const std::string parts[] = {"abc", "de", "FGHI"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Block blocks[3];
    for (int i = 0; i < 3; ++i) blocks[i] = {parts[i].data(), parts[i].size()};
    std::string stored;
    std::size_t calls = 0;
    IoResult whole = WriteBlocksOneByOne(blocks, 3, [&](const void* data, std::size_t size) {
      IoResult answer = c.answers.at(calls++);
      EXPECT_LE(answer.bytes, size);
      stored.append(static_cast<const char*>(data), answer.bytes);
      return answer;
    });
    EXPECT_EQ(whole.bytes, c.whole.bytes);
    EXPECT_EQ(whole.error.code, c.whole.error.code);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(calls, c.calls);
  }
}

}  // namespace
