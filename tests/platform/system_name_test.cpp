// Names given to Windows: behind \\?\ once their whole path reaches
// MAX_PATH, and as they are below it.
#include "platform/windows/system_name.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

using platform::windows::SystemName;

std::wstring CurrentFolder() {
  wchar_t folder[MAX_PATH * 4];
  DWORD length = GetCurrentDirectoryW(MAX_PATH * 4, folder);
  std::wstring out(folder, length);
  if (out.back() != L'\\') out += L'\\';
  return out;
}

TEST(SystemName, LeavesAShortNameAsItIs) {
  for (const wchar_t* name : {L"BBSLIST.DAT", L"NUL", L"CON", L"lists\\BBSLIST.DAT",
                              L"C:\\BBS\\BBSLIST.DAT", L"\\\\server\\share\\BBSLIST.DAT"}) {
    EXPECT_EQ(SystemName(name), name);
  }
}

TEST(SystemName, GivesALongNameAsItsWholePathBehindThePrefix) {
  std::wstring folders;
  while (folders.size() < 300) folders += L"Listen der Mailboxen\\";
  std::wstring relative = folders + L"BBSLIST.DAT";
  EXPECT_EQ(SystemName(relative), L"\\\\?\\" + CurrentFolder() + relative);
  // The system's own reading of the path: separators, "." and "..".
  std::wstring slashed = L"C:/a/./b/../" + folders + L"BBSLIST.DAT";
  EXPECT_EQ(SystemName(slashed), L"\\\\?\\C:\\a\\" + folders + L"BBSLIST.DAT");
  EXPECT_EQ(SystemName(L"\\\\server\\share\\" + relative),
            L"\\\\?\\UNC\\server\\share\\" + relative);
  // Once behind the prefix, as it is.
  std::wstring prefixed = L"\\\\?\\C:\\" + relative;
  EXPECT_EQ(SystemName(prefixed), prefixed);
}

TEST(SystemName, TakesAShortNameInALongFolderAsLong) {
  // Where the current folder's path is long, even a short name reaches the
  // limit as a whole path.
  std::wstring folder = CurrentFolder();
  std::wstring name(MAX_PATH - 12 - folder.size(), L'n');
  EXPECT_EQ(SystemName(name), L"\\\\?\\" + folder + name);
  std::wstring short_name(MAX_PATH - 12 - 1 - folder.size(), L'n');
  EXPECT_EQ(SystemName(short_name), short_name);
}

}  // namespace
