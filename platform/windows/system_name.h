// The name of a file as the Windows programs give it to the system.
#pragma once

#include <string>

namespace platform::windows {

// `name` as the system is to take it. A name whose whole path reaches 248
// characters, the old limit of a folder's path (MAX_PATH less 12), goes as
// that whole path behind \\?\ (\\?\UNC\ for a share), which every Windows
// takes at any length, where the manifest's longPathAware lifts the limit
// only on Windows 10 and later that are set so; a shorter one goes as it
// is given, so that NUL, CON and names in the current folder keep their
// meaning. The whole path is the system's own reading of the name (a
// trailing dot dropped, "/" as "\"), as it reads the name without the
// prefix.
std::wstring SystemName(const std::wstring& name);

}  // namespace platform::windows
