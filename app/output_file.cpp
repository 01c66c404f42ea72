#include "app/output_file.h"

#include <cstdio>

#include "app/tool.h"
#include "charset/shown_text.h"
#include "platform/error_text.h"
#include "platform/tool_os.h"
#include "platform/write_all.h"

namespace {

using platform::PathFacts;

// "cannot write NAME: WHY", with the system's code where it refused.
Refusal CannotWrite(const std::string& shown, const std::string& why,
                    platform::OsError error = {}) {
  return Refusal{ImportKind::kCannotWrite, Cannot("write", shown, why), error};
}
Refusal CannotWrite(const std::string& shown, platform::OsError error) {
  return CannotWrite(shown, platform::ErrorText(error), error);
}
Refusal CannotWrite(const std::string& shown, const platform::WriteOutcome& outcome) {
  return CannotWrite(shown, platform::ErrorText(outcome), outcome.error);
}

std::string Octal(std::uint32_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Writes all of `data` to `file`.
platform::WriteOutcome WriteTo(platform::FileHandle file, std::string_view data) {
  platform::Block block{data.data(), data.size()};
  return platform::WriteAll(platform::CurrentToolOs(), file, &block, 1);
}

// Writes all of `data`, a list, to `file`, a stream or a device, through
// the gate where it reaches a terminal.
platform::WriteOutcome WriteToDevice(platform::FileHandle file, std::string_view data) {
  platform::Device device = platform::CurrentToolOs().DeviceOf(file);
  if (device == platform::Device::kNone) return WriteTo(file, data);
  bool masked = false;
  std::string gated = GatedList(data, device, masked);
  if (masked) NoteGate(GateNote::kBytesMasked);
  return WriteTo(file, gated);
}

// The words for a failure `error` to open `path` for writing.
std::string WhyNotWritable(const std::string& path, platform::OsError error) {
  platform::ToolOs& os = platform::CurrentToolOs();
  PathFacts facts;
  bool known = os.Inspect(path.c_str(), facts).ok();
  if (known && facts.kind == PathFacts::Kind::kFolder) return "it is a folder";
  switch (os.RefusalOf(error)) {
    case platform::WriteRefusal::kFolder:
      return "it is a folder";
    case platform::WriteRefusal::kNoAccess:
      if (known && facts.marked_read_only) return "it is read-only; it is left as it was";
      if (known && facts.mode != 0) {
        return "you may not write it (mode " + Octal(facts.mode) + "); it is left as it was";
      }
      return "you may not write it; it is left as it was";
    case platform::WriteRefusal::kReadOnlySystem:
      return "it is on a file system that is read-only; it is left as it was";
    case platform::WriteRefusal::kNoReader:
      return "it is a FIFO that no program reads";
    case platform::WriteRefusal::kInUse:
      return "another program has it open, so that no other may write it; it is left as it "
             "was";
    case platform::WriteRefusal::kOther:
      break;
  }
  return platform::ErrorText(error);
}

// The name of a new file beside `base` that fits the folder's longest name
// with the `extra` bytes the system adds: `base` cut short where needed, at
// the start of a UTF-8 character.
std::string NewFilePrefix(const std::string& folder, std::string base, std::size_t extra) {
  constexpr std::string_view kTag = ".import-";
  std::size_t longest = platform::CurrentToolOs().LongestName(folder.c_str());
  std::size_t room = longest > kTag.size() + extra ? longest - kTag.size() - extra : 0;
  if (base.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<std::uint8_t>(base[cut]) & 0xC0) == 0x80) --cut;
    base.resize(cut);
  }
  return base + std::string(kTag);
}

// Replaces the regular file `target`, whose facts are `facts`, with a new
// file in its folder.
std::optional<Refusal> ReplaceThroughNewFile(const std::string& target, const std::string& shown,
                                             const PathFacts& facts, std::string_view data) {
  platform::ToolOs& os = platform::CurrentToolOs();
  std::string folder = target.substr(0, platform::FolderPartLength(target.c_str()));
  constexpr char kSuffix[] = ".tmp";
  // The system puts six characters of its own between prefix and suffix.
  std::string prefix = NewFilePrefix(folder, target.substr(folder.size()), 6 + sizeof kSuffix - 1);
  char temporary[platform::kPathRoom];
  platform::OpenResult file =
      os.CreateTemporary(folder.c_str(), prefix.c_str(), kSuffix, temporary, sizeof temporary);
  if (!file.error.ok()) {
    std::string where = folder.empty() ? "the current folder" : "the folder " + ShownName(folder);
    return Refusal{ImportKind::kCannotWrite,
                   Cannot("make", "a new file in " + where + " to replace " + shown,
                          platform::ErrorText(file.error)),
                   file.error};
  }
  platform::WriteOutcome outcome = WriteTo(file.file, data);
  if (outcome.ok()) outcome.error = os.CopyAccess(file.file, facts);
  if (outcome.ok()) outcome.error = os.Flush(file.file);
  platform::OsError closed = os.Close(file.file);
  if (outcome.ok()) outcome.error = closed;
  if (outcome.ok()) outcome.error = os.Rename(temporary, target.c_str());
  if (!outcome.ok()) {
    os.Remove(temporary);
    os.KeepOnInterrupt();
    return CannotWrite(shown, outcome);
  }
  os.KeepOnInterrupt();
  platform::OsError flushed = os.FlushFolder(folder.c_str());
  if (!flushed.ok()) {
    return Refusal{ImportKind::kCannotWrite,
                   "the new list is in " + shown +
                       ", but its folder could not be flushed to the disk: " +
                       platform::ErrorText(flushed),
                   flushed};
  }
  return std::nullopt;
}

// Writes `data` into the regular file `out` opened through `path`, by
// replacing it; `facts` tell what it is. Closes `out`.
std::optional<Refusal> ReplaceRegularFile(const std::string& path, const std::string& shown,
                                                const platform::OutputFile& out,
                                                const PathFacts& facts, std::string_view data,
                                                bool data_has_no_text) {
  platform::ToolOs& os = platform::CurrentToolOs();
  char target[platform::kPathRoom];
  platform::OsError found = os.PathOf(out.file, path.c_str(), target, sizeof target);
  // What was opened is known now: it is closed, so that a system that will
  // not rename over an open file renames over it.
  os.Close(out.file);
  if (!found.ok()) {
    return CannotWrite(shown, "where it leads cannot be told for sure: " +
                                  platform::ErrorText(found), found);
  }
  if (data_has_no_text && facts.size > 0) {
    Refusal refusal = CannotWrite(shown,
                                  "the input holds no text, and a list of it would replace "
                                  "what the file holds with nothing; it is left as it was");
    refusal.kind = ImportKind::kWouldEmpty;
    return refusal;
  }
  if (facts.links > 1) {
    return CannotWrite(shown, "the file has " + std::to_string(facts.links) +
                                  " names (hard links), and a new file would part it from the "
                                  "others; it is left as it was: write the list to another "
                                  "name and copy it over");
  }
  std::optional<Refusal> failure = ReplaceThroughNewFile(target, shown, facts, data);
  // An empty file that the open made goes again with the run that failed.
  if (failure && out.created) os.Remove(target);
  return failure;
}

}  // namespace

std::optional<Refusal> WriteOutputFile(const std::string& path, std::string_view data,
                                       bool data_has_no_text) {
  platform::ToolOs& os = platform::CurrentToolOs();
  std::string shown = ShownName(path);
  char link[platform::kPathRoom];
  if (platform::OsError error = os.UnsafeLink(path.c_str(), link, sizeof link); !error.ok()) {
    return CannotWrite(shown, error);
  }
  if (link[0] != '\0') {
    return CannotWrite(shown, "it leads through the symbolic link " + ShownName(link) +
                                  ", which lies in a folder that anyone may write and belongs "
                                  "to neither that folder's owner nor you: such a link is not "
                                  "followed, as the system's own rule for such folders has it");
  }
  platform::OutputFile out = os.OpenOutput(path.c_str());
  if (!out.error.ok()) return CannotWrite(shown, WhyNotWritable(path, out.error), out.error);
  if (out.stream) {
    // A stream stays what it is, appending where it was opened to append.
    platform::WriteOutcome outcome = WriteToDevice(out.file, data);
    if (!outcome.ok()) {
      return CannotWrite(shown, outcome);
    }
    return std::nullopt;
  }
  PathFacts facts;
  platform::OsError described = os.Describe(out.file, facts);
  std::optional<Refusal> failure;
  if (!described.ok()) {
    failure = CannotWrite(shown, described);
  } else if (facts.kind == PathFacts::Kind::kRegular) {
    failure = ReplaceRegularFile(path, shown, out, facts, data, data_has_no_text);
  } else {
    // A device, a FIFO or a socket takes the bytes where it stands.
    platform::WriteOutcome outcome = WriteToDevice(out.file, data);
    if (!outcome.ok()) {
      failure = CannotWrite(shown, outcome);
    }
  }
  if (!described.ok() || facts.kind != PathFacts::Kind::kRegular) {
    platform::OsError closed = os.Close(out.file);
    if (!failure && !closed.ok()) {
      failure = CannotWrite(shown, closed);
    }
  }
  return failure;
}
