#include "app/output_file.h"

#include <cstdio>

#include "list/charset/shown_text.h"
#include "platform/error_text.h"
#include "platform/tool_os.h"
#include "platform/write_all.h"

namespace {

using platform::PathFacts;

std::string Octal(std::uint32_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Writes all of `data` to `file` and closes it.
platform::WriteOutcome WriteAndClose(platform::FileHandle file, std::string_view data) {
  platform::Block block{data.data(), data.size()};
  platform::WriteOutcome outcome = platform::WriteAll(file, &block, 1);
  platform::OsError closed = platform::CurrentToolOs().Close(file);
  if (outcome.ok()) outcome.error = closed;
  return outcome;
}

// Replaces the regular file `target` (or makes it, when `facts` says it is
// missing) with a new file in its folder.
std::optional<std::string> ReplaceThroughNewFile(const std::string& target,
                                                 const std::string& shown,
                                                 const PathFacts& facts, std::string_view data) {
  platform::ToolOs& os = platform::CurrentToolOs();
  std::string folder = target.substr(0, platform::FolderPartLength(target.c_str()));
  std::string base = target.substr(folder.size());
  char temporary[platform::kPathRoom];
  platform::OpenResult file =
      os.CreateTemporary(folder.c_str(), (base + ".import-").c_str(), ".tmp", temporary,
                         sizeof temporary);
  if (!file.error.ok()) {
    std::string where = folder.empty() ? "the current folder" : "the folder " + ShownText(folder);
    return "cannot make a new file in " + where + " to replace " + shown + ": " +
           platform::ErrorText(file.error);
  }
  platform::Block block{data.data(), data.size()};
  platform::WriteOutcome outcome = platform::WriteAll(file.file, &block, 1);
  if (outcome.ok()) outcome.error = os.CopyAccess(file.file, facts);
  if (outcome.ok()) outcome.error = os.Flush(file.file);
  platform::OsError closed = os.Close(file.file);
  if (outcome.ok()) outcome.error = closed;
  if (outcome.ok()) outcome.error = os.Rename(temporary, target.c_str());
  if (!outcome.ok()) {
    os.Remove(temporary);
    os.KeepOnInterrupt();
    return "cannot write " + shown + ": " + platform::ErrorText(outcome);
  }
  os.KeepOnInterrupt();
  platform::OsError flushed = os.FlushFolder(folder.c_str());
  if (!flushed.ok()) {
    return "the new list is in " + shown + ", but its folder could not be flushed to the disk: " +
           platform::ErrorText(flushed);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> WriteOutputFile(const std::string& path, std::string_view data) {
  platform::ToolOs& os = platform::CurrentToolOs();
  std::string shown = ShownText(path);
  char target[platform::kPathRoom];
  platform::OsError error = os.FollowLinks(path.c_str(), target, sizeof target);
  PathFacts facts;
  if (error.ok()) error = os.Inspect(target, facts);
  if (!error.ok()) return "cannot write " + shown + ": " + platform::ErrorText(error);
  switch (facts.kind) {
    case PathFacts::Kind::kFolder:
      return "cannot write " + shown + ": it is a folder";
    case PathFacts::Kind::kOther: {
      // A device, a FIFO or a socket takes the bytes where it stands.
      platform::OpenResult file = os.OpenForWritingAsIs(target);
      platform::WriteOutcome outcome{file.error};
      if (file.error.ok()) outcome = WriteAndClose(file.file, data);
      if (!outcome.ok()) return "cannot write " + shown + ": " + platform::ErrorText(outcome);
      return std::nullopt;
    }
    case PathFacts::Kind::kRegular:
      if (!facts.writable) {
        return "cannot write " + shown + ": you may not write it (mode " + Octal(facts.mode) +
               "); it is left as it was";
      }
      if (facts.links > 1) {
        return "cannot write " + shown + ": the file has " + std::to_string(facts.links) +
               " names (hard links), and a new file would part it from the others; it is "
               "left as it was: write the list to another name and copy it over";
      }
      break;
    case PathFacts::Kind::kMissing:
      break;
  }
  return ReplaceThroughNewFile(target, shown, facts, data);
}
