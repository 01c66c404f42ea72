#include "platform/windows/system_name.h"

#include <windows.h>

namespace platform::windows {

std::wstring SystemName(const std::wstring& name) {
  if (name.rfind(L"\\\\?\\", 0) == 0) return name;
  // The room the whole path takes, its terminating zero included; a
  // folder's path has room for 12 characters less than a file's.
  DWORD length = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (length == 0 || length - 1 < MAX_PATH - 12) return name;
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
  full.resize(length);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace platform::windows
