// The search at the heart of the reading pass: where the current line stops.
// Overlong lines are skipped with it a buffer at a time, so it must keep
// pace with reading the file from the page cache.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t kCr = 13;
inline constexpr std::uint8_t kLf = 10;
inline constexpr std::uint8_t kEndMark = 26;  // Ctrl-Z

// Returns the first CR or Ctrl-Z in [from, to), or `to` if there is none.
const std::uint8_t* FindLineStop(const std::uint8_t* from, const std::uint8_t* to);

// Returns the first CR, Ctrl-Z, LF or byte beyond ASCII in [from, to), or
// `to`: where a line stops, or where its text first holds what the check
// looks for, in the same pass.
const std::uint8_t* FindLineStopOrMark(const std::uint8_t* from, const std::uint8_t* to);

// The forms of the search that FindLineStop chooses from, for tests: one
// for any machine, and one in vector instructions where the processor has
// them (nullptr where it has not).
using LineStopSearch = const std::uint8_t* (*)(const std::uint8_t*, const std::uint8_t*);
const std::uint8_t* FindLineStopPortably(const std::uint8_t* from, const std::uint8_t* to);
LineStopSearch VectorLineStopSearch();
// The same for FindLineStopOrMark.
const std::uint8_t* FindLineStopOrMarkPortably(const std::uint8_t* from, const std::uint8_t* to);
LineStopSearch VectorLineStopOrMarkSearch();
