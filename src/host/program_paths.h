// Where the program's own files are: found relative to the running
// executable, so that an installed tree can be moved and the build tree works
// the same way (build/bin beside build/share/torveld and the module folder).
#pragma once

#include <filesystem>

namespace torveld::host {

// The folder that holds the running executable (from /proc/self/exe), or
// the empty path when the system cannot tell.
std::filesystem::path executable_directory();

// The program's read-only data (the screenshot files): <prefix>/share/torveld
// for an executable in <prefix>/bin. Empty when the executable's folder is
// unknown.
std::filesystem::path data_directory();

// The program's loadable modules (the window back end):
// <prefix>/<libdir>/torveld for an executable in <prefix>/bin. Empty when the
// executable's folder is unknown.
std::filesystem::path module_directory();

}  // namespace torveld::host
