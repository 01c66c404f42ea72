// What the companions say in the same words, wherever it is said: where a
// message points, the converter's limit of entries, an empty list, a blank
// name, and messages counted rather than shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// "entry 2", or for one of its fields "entry 2, line3".
std::string EntryPlace(std::size_t entry);
std::string EntryPlace(std::size_t entry, const char* field);

// "a list holds at most 512": what the entry past the table is told.
std::string ListLimit();

// What the converter makes of a list with no entry, after the words that
// say why it is empty.
std::string EmptyListWords();

// The first words of a blank line at the start of an entry's group; each
// program ends them with the way it has to read such a list.
std::string DescribeBlankName(std::uint64_t line, std::size_t entry);

// "3 more errors not shown".
std::string MoreNotShown(std::uint64_t count, const char* what);
