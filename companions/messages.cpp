#include "companions/messages.h"

#include "list/list_entry.h"

std::string EntryPlace(std::size_t entry) { return "entry " + std::to_string(entry); }

std::string EntryPlace(std::size_t entry, const char* field) {
  return EntryPlace(entry) + ", " + field;
}

std::string ListLimit() { return "a list holds at most " + std::to_string(kTableSlots); }

std::string EmptyListWords() {
  return "the converter still makes one entry, with every field empty";
}

std::string DescribeBlankName(std::uint64_t line, std::size_t entry) {
  return "line " + std::to_string(line) + " is blank, and the converter takes it as the name "
         "of " + EntryPlace(entry) + ", so that every line after it fills the field after "
         "the one it was meant for; if blank lines stand between the entries, ";
}

std::string MoreNotShown(std::uint64_t count, const char* what) {
  return std::to_string(count) + " more " + what + " not shown";
}
