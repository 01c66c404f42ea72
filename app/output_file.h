// Writing a companion's output into the file the user named, as a careful
// editor saves: the name is opened as the system follows its links, with
// the system's own rules for them; a stream the process holds ("-",
// /dev/stdout, /dev/stderr, /dev/fd/N), a device or a FIFO is written as it
// is; a regular file is replaced in one step by a new one beside it,
// written, flushed, and given the old one's permissions, owner and group,
// so that a reader sees the old text or the new, never a mix or nothing,
// even after a power cut.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "companions/import_message.h"

// Writes `data` into the file `path` names; returns why it could not, the
// file then as it was: kCannotWrite, or kWouldEmpty for a file that holds
// anything when `data_has_no_text`. A folder, a file this process may not
// write, a file with other hard links, which a new file would part from
// them, and a link that the rule of sticky folders forbids following are
// refused.
std::optional<Refusal> WriteOutputFile(const std::string& path, std::string_view data,
                                       bool data_has_no_text = false);
