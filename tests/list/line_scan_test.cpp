// The search for the end of a line, at every position and alignment.
#include "list/line_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Every form of the search this machine has, and the one chosen.
std::vector<TextEndSearch> Searches() {
  std::vector<TextEndSearch> searches = {FindTextEnd, FindTextEndPortably,
                                          FindTextEndNear};
  if (TextEndSearch vector = VectorTextEndSearch()) searches.push_back(vector);
  return searches;
}

TEST(FindTextEnd, FindsTheFirstCrOrCtrlZAnywhere) {
  for (TextEndSearch search : Searches()) {
    std::vector<std::uint8_t> buffer(600 + 64 + 33);
    for (std::size_t offset : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u}) {
      for (std::size_t length = 0; length <= 600; ++length) {
        const std::uint8_t* from = buffer.data() + offset;
        std::fill(buffer.begin(), buffer.end(), 'x');
        buffer[offset + length] = kCr;  // just outside the range: never found
        ASSERT_EQ(search(from, from + length), from + length) << length;
        for (std::size_t stop = 0; stop < length; stop += 7) {
          for (std::uint8_t byte : {kCr, kEndMark}) {
            std::fill(buffer.begin(), buffer.end(), 'x');
            buffer[offset + stop] = byte;
            if (stop + 3 < length) buffer[offset + stop + 3] = kCr ^ kEndMark ^ byte;
            ASSERT_EQ(search(from, from + length) - from,
                      static_cast<std::ptrdiff_t>(stop))
                << "length " << length << ", offset " << offset;
          }
        }
      }
    }
  }
}

TEST(FindTextEnd, PassesOverLfAndOtherBytes) {
  std::vector<std::uint8_t> bytes;
  for (int b = 0; b < 256; ++b) {
    if (b != kCr && b != kEndMark) bytes.push_back(static_cast<std::uint8_t>(b));
  }
  for (TextEndSearch search : Searches()) {
    EXPECT_EQ(search(bytes.data(), bytes.data() + bytes.size()), bytes.data() + bytes.size());
    // Each byte again at every place of a vector, beside the stops.
    std::vector<std::uint8_t> spread(bytes.size() * 4);
    for (std::size_t i = 0; i < spread.size(); ++i) spread[i] = bytes[(i * 7) % bytes.size()];
    EXPECT_EQ(search(spread.data(), spread.data() + spread.size()), spread.data() + spread.size());
  }
}

}  // namespace

namespace {

std::vector<TextEndSearch> WideSearches() {
  std::vector<TextEndSearch> searches = {FindTextEndOrWatchedByte,
                                          FindTextEndOrWatchedBytePortably};
  if (TextEndSearch vector = VectorTextEndOrWatchedByteSearch()) searches.push_back(vector);
  return searches;
}

// Each byte value alone in a long run of text, at every place of the
// blocks that the search may look at as a whole: found exactly where it is
// one sought, and passed over otherwise.
TEST(FindTextEndOrWatchedByte, TellsEachByteAloneInALongRun) {
  std::vector<std::uint8_t> buffer(1024 + 64, 'x');
  for (TextEndSearch search : WideSearches()) {
    for (std::size_t offset : {0u, 1u, 31u}) {
      const std::uint8_t* from = buffer.data() + offset;
      const std::uint8_t* to = from + 1024;
      for (int value = 0; value < 256; ++value) {
        auto byte = static_cast<std::uint8_t>(value);
        bool sought = byte == kCr || byte == kEndMark || byte == kLf || byte == 0 || byte >= 0x80;
        for (std::size_t at = 300; at < 300 + 256; ++at) {
          buffer[offset + at] = byte;
          ASSERT_EQ(search(from, to) - from, static_cast<std::ptrdiff_t>(sought ? at : 1024))
              << "byte " << value << " at " << at << ", offset " << offset;
          buffer[offset + at] = 'x';
        }
      }
    }
  }
}

// Against the plain rule, byte by byte, on buffers where the bytes sought
// are rare, common, or at the edges of vectors.
TEST(FindTextEndOrWatchedByte, FindsTheFirstSoughtByteAnywhere) {
  std::vector<TextEndSearch> searches = WideSearches();
  auto wanted = [](const std::uint8_t* from, const std::uint8_t* to) {
    while (from < to && *from != kCr && *from != kEndMark && *from != kLf && *from != 0 &&
           *from < 0x80) {
      ++from;
    }
    return from;
  };
  std::uint32_t seed = 437;
  std::vector<std::uint8_t> buffer(700);
  for (int round = 0; round < 3000; ++round) {
    int rarity = 1 + round % 400;  // one byte in `rarity` is one sought
    for (std::uint8_t& byte : buffer) {
      seed = seed * 1103515245 + 12345;
      // The bytes passed over include 0x10 to 0x70, whose low four bits
      // are NUL's, and SOH.
      std::uint8_t sought[] = {kCr, kEndMark, kLf, 0, 0x80, 0xC3, 0xFF};
      std::uint8_t passed[] = {0x01, 0x10, 0x1D, 0x2D, 0x2A};
      byte = (seed >> 8) % rarity == 0 ? sought[(seed >> 20) % 7]
             : (seed >> 12) % 8 == 0   ? passed[(seed >> 24) % 5]
                                       : static_cast<std::uint8_t>(' ' + (seed >> 16) % 90);
    }
    std::size_t offset = round % 37, length = (round * 7) % (buffer.size() - offset);
    const std::uint8_t* from = buffer.data() + offset;
    for (TextEndSearch search : searches) {
      ASSERT_EQ(search(from, from + length), wanted(from, from + length))
          << "round " << round << ", length " << length;
    }
  }
}

}  // namespace
