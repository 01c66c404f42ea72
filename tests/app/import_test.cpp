// bbslist-import's --output and bbslist-check's failures, made to happen in
// the double: whatever fails, the old file stays as it was, no new file is
// left beside it, and the status and the message say so.
#include "app/import.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/check.h"
#include "app/output_file.h"
#include "tests/doubles/fault_os.h"
#include "tests/doubles/in_process_run.h"
#include "tests/doubles/memory_os.h"

namespace {

const std::string kOld = "the old list\r\n";
const std::string kInput = "Alpha\n2\n3\n4\n5\n6\n7\n8\n";
const std::string kList = "Alpha\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n";

struct ImportRun {
  int status = -1;
  std::string out;
  std::string errors;
  std::map<std::string, std::string> files;
};

ImportRun Import(const std::vector<FaultPlan>& faults, std::map<std::string, std::string> files = {},
           std::string input = kInput) {
  MemoryOs memory;
  memory.files = std::move(files);
  memory.files["list.txt"] = input;
  memory.files.try_emplace("OUT.DAT", kOld);
  FaultOs os(memory);
  for (const FaultPlan& fault : faults) os.Plan(fault);
  ImportRun run;
  std::vector<std::string_view> args = {"--output", "OUT.DAT", "list.txt"};
  RunWith(os, [&] { run.status = RunImport(args); });
  run.out = os.console;
  run.errors = os.errors;
  run.files = memory.files;
  run.files.erase("list.txt");
  return run;
}

TEST(ImportOutput, ReplacesTheFileWhole) {
  ImportRun run = Import({});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.files, (std::map<std::string, std::string>{{"OUT.DAT", kList}}));
}

TEST(ImportOutput, LeavesTheOldFileOnEveryFailure) {
  using enum Op;
  using enum Fault;
  struct Case {
    const char* what;
    FaultPlan fault;
    const char* message;
  };
  const Case cases[] = {
      {"the new file cannot be made", {kCreateTemporary, 1, kAccessDenied},
       "cannot make a new file in the current folder to replace OUT.DAT: "},
      {"the links cannot be looked at", {kUnsafeLink, 1, kIoFault}, "cannot write OUT.DAT: "},
      {"the path cannot be opened", {kOpenOutput, 1, kIoFault}, "cannot write OUT.DAT: "},
      {"the file opened cannot be looked at", {kDescribe, 1, kIoFault}, "cannot write OUT.DAT: "},
      {"where the path leads cannot be told", {kPathOf, 1, kIoFault},
       "cannot write OUT.DAT: where it leads cannot be told for sure: "},
      {"the permissions cannot be given", {kCopyAccess, 1, kAccessDenied},
       "cannot write OUT.DAT: "},
      {"the new file cannot be flushed", {kFlush, 1, kIoFault}, "cannot write OUT.DAT: "},
      {"the disk is full", {kWriteBlocks, 1, kDiskFull}, "cannot write OUT.DAT: "},
      {"a write stores nothing", {kWriteBlocks, 1, kIoFault, true, 0},
       "cannot write OUT.DAT: the disk is full: a write stored nothing"},
      {"a write stores a part, then the disk is full", {kWriteBlocks, 2, kDiskFull},
       "cannot write OUT.DAT: "},
      {"the close of the new file fails", {kClose, 3, kIoFault}, "cannot write OUT.DAT: "},
      {"the rename fails", {kRename, 1, kAccessDenied}, "cannot write OUT.DAT: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<FaultPlan> faults = {c.fault};
    // The write that stores a part and then fails needs the part first.
    if (c.fault.op == kWriteBlocks && c.fault.nth == 2) faults.push_back({kWriteBlocks, 1, kIoFault, true, 10});
    ImportRun run = Import(faults);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.files, (std::map<std::string, std::string>{{"OUT.DAT", kOld}}));
    EXPECT_EQ(run.errors.rfind(std::string("bbslist-import: ") + c.message, 0), 0u) << run.errors;
  }
}

// A refusal carries the system's own code of the failure it tells of, and
// its kind: a write that failed, or a list of nothing that would empty a file.
TEST(ImportOutput, ARefusalCarriesTheSystemsCode) {
  using enum Op;
  for (FaultPlan fault : {FaultPlan{kCreateTemporary, 1, Fault::kAccessDenied},
                          FaultPlan{kOpenOutput, 1, Fault::kIoFault},
                          FaultPlan{kRename, 1, Fault::kAccessDenied},
                          FaultPlan{kWriteBlocks, 1, Fault::kDiskFull}}) {
    MemoryOs memory;
    memory.files["OUT.DAT"] = kOld;
    FaultOs os(memory);
    os.Plan(fault);
    std::optional<Refusal> refusal;
    RunWith(os, [&] { refusal = WriteOutputFile("OUT.DAT", kList); });
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->kind, ImportKind::kCannotWrite);
    EXPECT_EQ(refusal->error.code, NativeError(fault.error).code) << refusal->text;
  }
  MemoryOs memory;
  memory.files["OUT.DAT"] = kOld;
  FaultOs os(memory);
  std::optional<Refusal> refusal;
  RunWith(os, [&] { refusal = WriteOutputFile("OUT.DAT", "", true); });
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->kind, ImportKind::kWouldEmpty);
  EXPECT_TRUE(refusal->error.ok());
  EXPECT_EQ(memory.files["OUT.DAT"], kOld);
}

// What stands at the path decides how it is written, as MemoryOs tells it.
TEST(ImportOutput, WritesWhatThePathLeadsTo) {
  MemoryOs memory;
  memory.files["list.txt"] = kInput;
  memory.files["real/OUT.DAT"] = kOld;
  memory.modes["real/OUT.DAT"] = 0600;
  memory.symlinks["OUT.DAT"] = "real/OUT.DAT";
  FaultOs os(memory);
  int status = -1;
  std::vector<std::string_view> args = {"--output", "OUT.DAT", "list.txt"};
  RunWith(os, [&] { status = RunImport(args); });
  EXPECT_EQ(status, 0) << os.errors;
  EXPECT_EQ(memory.files["real/OUT.DAT"], kList) << "the file the link leads to";
  EXPECT_FALSE(memory.files.contains("OUT.DAT")) << "the link stays a link";
  EXPECT_EQ(memory.modes["real/OUT.DAT"], 0600u) << "the mode stays";
  EXPECT_EQ(os.Calls(Op::kFlush), 1);
  EXPECT_EQ(os.Calls(Op::kFlushFolder), 1);
}

TEST(ImportOutput, WritesADeviceAsItIs) {
  MemoryOs memory;
  memory.files["list.txt"] = kInput;
  memory.devices.insert("OUT.DAT");
  FaultOs os(memory);
  int status = -1;
  std::vector<std::string_view> args = {"--output", "OUT.DAT", "list.txt"};
  RunWith(os, [&] { status = RunImport(args); });
  EXPECT_EQ(status, 0) << os.errors;
  EXPECT_EQ(memory.files["OUT.DAT"], kList);
  EXPECT_EQ(os.Calls(Op::kCreateTemporary), 0);
  EXPECT_EQ(os.Calls(Op::kRename), 0);
}

TEST(ImportOutput, RefusesWhatItMustNotReplace) {
  struct Case {
    const char* what;
    void (*arrange)(MemoryOs&);
    const char* message;
  };
  const Case cases[] = {
      {"a folder", [](MemoryOs& m) { m.folders.insert("OUT.DAT"); },
       "cannot write OUT.DAT: it is a folder"},
      {"a file the process may not write",
       [](MemoryOs& m) {
         m.read_only.insert("OUT.DAT");
         m.modes["OUT.DAT"] = 0444;
       },
       "cannot write OUT.DAT: you may not write it (mode 0444); it is left as it was"},
      {"a file with a second name", [](MemoryOs& m) { m.links["OUT.DAT"] = 2; },
       "cannot write OUT.DAT: the file has 2 names (hard links)"},
      {"a file system mounted read-only", [](MemoryOs& m) { m.read_only_system.insert("OUT.DAT"); },
       "cannot write OUT.DAT: it is on a file system that is read-only; it is left as it was"},
      {"a link that the rule of sticky folders forbids",
       [](MemoryOs& m) {
         m.symlinks["OUT.DAT"] = "elsewhere/list";
         m.files["elsewhere/list"] = kOld;
         m.unsafe_links.insert("OUT.DAT");
       },
       "cannot write OUT.DAT: it leads through the symbolic link OUT.DAT, which lies in a folder "
       "that anyone may write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryOs memory;
    memory.files["list.txt"] = kInput;
    memory.files["OUT.DAT"] = kOld;
    c.arrange(memory);
    FaultOs os(memory);
    int status = -1;
    std::vector<std::string_view> args = {"--output", "OUT.DAT", "list.txt"};
    RunWith(os, [&] { status = RunImport(args); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(memory.files[memory.symlinks.contains("OUT.DAT") ? "elsewhere/list" : "OUT.DAT"],
              kOld);
    EXPECT_EQ(os.errors.rfind(std::string("bbslist-import: ") + c.message, 0), 0u) << os.errors;
    EXPECT_EQ(os.Calls(Op::kCreateTemporary), 0);
  }
}

TEST(ImportOutput, WritesAStreamAsItIs) {
  MemoryOs memory;
  memory.files["list.txt"] = kInput;
  FaultOs os(memory);
  int status = -1;
  std::vector<std::string_view> args = {"--output", "-", "list.txt"};
  RunWith(os, [&] { status = RunImport(args); });
  EXPECT_EQ(status, 0) << os.errors;
  EXPECT_EQ(memory.files["-"], kList);
  EXPECT_EQ(os.Calls(Op::kCreateTemporary), 0);
  EXPECT_EQ(os.Calls(Op::kDescribe), 0);
}

// A new file beside one whose name is near the longest the folder takes
// is named short enough, and the list is saved.
TEST(ImportOutput, NamesTheNewFileShortEnough) {
  const std::string name = std::string(60, 'B') + ".DAT";
  MemoryOs memory;
  memory.files["list.txt"] = kInput;
  memory.files[name] = kOld;
  memory.longest_name = 64;
  FaultOs os(memory);
  int status = -1;
  std::vector<std::string_view> args = {"--output", name, "list.txt"};
  RunWith(os, [&] { status = RunImport(args); });
  EXPECT_EQ(status, 0) << os.errors;
  EXPECT_EQ(memory.files[name], kList);
  EXPECT_EQ(memory.files.size(), 2u) << "nothing left beside it";
}

TEST(ImportOutput, KeepsAListFromAnInputWithoutText) {
  for (const char* empty : {"", "\n\n", "\xEF\xBB\xBF", "\x1a"}) {
    SCOPED_TRACE(empty);
    ImportRun run = Import({}, {}, empty);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.files, (std::map<std::string, std::string>{{"OUT.DAT", kOld}}));
    EXPECT_NE(run.errors.find("bbslist-import: cannot write OUT.DAT: the input holds no text"),
              std::string::npos)
        << run.errors;
  }
  // A list of a single byte is a list all the same.
  ImportRun one_byte = Import({}, {{"OUT.DAT", "x"}}, "");
  EXPECT_EQ(one_byte.status, 1);
  EXPECT_EQ(one_byte.files, (std::map<std::string, std::string>{{"OUT.DAT", "x"}}));
  ImportRun empty_file = Import({}, {{"OUT.DAT", ""}}, "");
  EXPECT_EQ(empty_file.status, 0) << empty_file.errors;
}

// A list is never written to a terminal unasked; named with --output -,
// it goes there through the gate, and the import says so.
TEST(ImportOutput, GoesToATerminalOnlyWhenNamed) {
  MemoryOs memory;
  memory.files["list.txt"] = "A\x1b[2J\x07\n2\n3\n4\n5\n6\n7\n8\n";
  memory.terminals["-"] = platform::Device::kUtf8;
  FaultOs os(memory);
  os.stdout_device = platform::Device::kUtf8;
  int status = -1;
  std::vector<std::string_view> unnamed = {"list.txt"};
  RunWith(os, [&] { status = RunImport(unnamed); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(os.console, "");
  EXPECT_EQ(os.errors.rfind("bbslist-import: the list is not written to the terminal", 0), 0u)
      << os.errors;
  EXPECT_NE(os.errors.find("--output FILE"), std::string::npos) << os.errors;

  os.errors.clear();
  std::vector<std::string_view> named = {"--output", "-", "list.txt"};
  RunWith(os, [&] { status = RunImport(named); });
  EXPECT_EQ(status, 0) << os.errors;
  EXPECT_EQ(memory.files["-"], "A?[2J?\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n");
  EXPECT_NE(os.errors.find("bbslist-import: bytes that the terminal would act on are shown as ?"),
            std::string::npos)
      << os.errors;
}

TEST(ImportInput, TellsHowToEndWhatIsTyped) {
  MemoryOs memory;
  memory.input = kInput;
  memory.input_is_terminal = true;
  FaultOs os(memory);
  int status = -1;
  RunWith(os, [&] { status = RunImport({}); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(os.errors.rfind(std::string("bbslist-import: reading standard input from the "
                                        "terminal: type it, then end it with ") +
                                os.EndOfInputKeys(),
                            0),
            0u)
      << os.errors;
}

TEST(ImportOutput, SaysWhenTheFolderIsNotFlushed) {
  ImportRun run = Import({{Op::kFlushFolder, 1, Fault::kIoFault}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.files, (std::map<std::string, std::string>{{"OUT.DAT", kList}}));
  EXPECT_EQ(run.errors.rfind("bbslist-import: the new list is in OUT.DAT, but its folder could "
                             "not be flushed to the disk: ", 0),
            0u)
      << run.errors;
}

TEST(ImportOutput, WritesNothingForAnInputError) {
  ImportRun run = Import({}, {}, "Price \xe2\x82\xac" "5\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.files, (std::map<std::string, std::string>{{"OUT.DAT", kOld}}));
  EXPECT_EQ(run.errors.rfind("list.txt:1:7: error: entry 1, name: ", 0), 0u) << run.errors;
}

// A name that would retitle the window, ring the bell and, read as C1,
// start a control sequence, and how messages show it: as escapes.
const std::string kControlName = "\x1b]0;owned\x07list\xc2\x9b" "2J.txt";
const std::string kControlNameShown = "\\x1b]0;owned\\x07list\\u009b2J.txt";

// What the import of `input`, named kControlName, says in `format`; it
// fails, and none of the name's controls reaches the messages.
std::string MessagesNamingControls(const std::string& input, const char* format) {
  MemoryOs memory;
  memory.files[kControlName] = input;
  FaultOs os(memory);
  int status = -1;
  std::vector<std::string_view> args = {"--format", format, kControlName};
  RunWith(os, [&] { status = RunImport(args); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(os.errors.find_first_of("\x1b\x07"), std::string::npos) << os.errors;
  EXPECT_EQ(os.errors.find("\xc2\x9b"), std::string::npos) << os.errors;
  return os.errors;
}

// `text`, which holds no quote or control, inside a JSON string: each
// backslash escaped again.
std::string InJson(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

TEST(ImportInput, NamesTheInputEscapedAtEachPlace) {
  struct Form {
    const char* format;
    std::string place;  // how a message with a place names it
  };
  const Form forms[] = {
      {"text", kControlNameShown + ":1:7: error: "},
      {"json", "\"input\": \"" + InJson(kControlNameShown) + "\", \"line\": 1, \"column\": 7"},
  };
  for (const auto& [format, place] : forms) {
    SCOPED_TRACE(format);
    std::string errors = MessagesNamingControls("Caf\xc3\xa9 \xe2\x82\xac" "5\n", format);
    EXPECT_NE(errors.find(place), std::string::npos) << errors;
  }
}

// The messages that refuse an input whole have no place, but name the
// input in their words.
TEST(ImportInput, NamesTheInputEscapedWhereItRefusesItWhole) {
  struct Case {
    const char* what;
    std::string input;
    const char* words;  // what follows the name
  };
  const Case cases[] = {
      {"a record file", std::string(512, '\0'), " is a record file"},
      {"the JSON of a dump", "[{\"name\": \"Alpha\"}]\n", " is JSON as bbslist-dump writes it"},
      {"CSV with a row of names", "name,line2\r\nAlpha,2\r\n", " is CSV whose first row"},
  };
  for (const Case& c : cases) {
    for (const char* format : {"text", "json"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + format);
      std::string errors = MessagesNamingControls(c.input, format);
      std::string named = std::string_view(format) == "json" ? InJson(kControlNameShown)
                                                             : kControlNameShown;
      EXPECT_NE(errors.find(named + c.words), std::string::npos) << errors;
    }
  }
}

TEST(ImportInput, AFailedReadIsAnError) {
  MemoryOs memory;
  memory.files["list.txt"] = kInput;
  FaultOs os(memory);
  os.Plan({Op::kRead, 1, Fault::kIoFault});
  int status = -1;
  std::vector<std::string_view> args = {"list.txt"};
  RunWith(os, [&] { status = RunImport(args); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(os.console, "");
  EXPECT_EQ(os.errors.rfind("bbslist-import: cannot read list.txt: ", 0), 0u) << os.errors;
}

TEST(Check, AFailedReadOrOutputIsStatusTwo) {
  for (Op op : {Op::kRead, Op::kStdout}) {
    MemoryOs memory;
    memory.files["BBSLIST.DAT"] = "Z\xc3\xbcrich\r\n";
    FaultOs os(memory);
    os.Plan({op, 1, Fault::kIoFault});
    int status = -1;
    RunWith(os, [&] { status = RunCheck({}); });
    EXPECT_EQ(status, 2);
    const char* message = op == Op::kRead ? "bbslist-check: cannot read BBSLIST.DAT: "
                                          : "bbslist-check: cannot write standard output: ";
    EXPECT_EQ(os.errors.rfind(message, 0), 0u) << os.errors;
  }
}

}  // namespace
