// Writing a companion's output into the file the user named, as a careful
// editor saves: the file a symbolic link leads to is replaced and the link
// stays; a device or FIFO is written as it is; a regular file is replaced
// in one step by a new one beside it, written, flushed, and given the old
// one's permissions, owner and group, so that a reader sees the old text or
// the new, never a mix or nothing, even after a power cut.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Writes `data` into the file `path` names; returns why it could not, and
// then the file is as it was. A folder, a file this process may not write
// and a file with other hard links, which a new file would part from them,
// are refused.
std::optional<std::string> WriteOutputFile(const std::string& path, std::string_view data);
