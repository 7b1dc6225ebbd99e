#include "host/program_paths.h"

#include <system_error>

// The folders relative to the executable's own, as the build lays them out
// (and as it installs them): set by CMake from GNUInstallDirs.
#ifndef TORVELD_DATA_FROM_BIN
#define TORVELD_DATA_FROM_BIN "../share/torveld"
#endif
#ifndef TORVELD_MODULES_FROM_BIN
#define TORVELD_MODULES_FROM_BIN "../lib/torveld"
#endif

namespace torveld::host {

std::filesystem::path executable_directory() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return {};
    return exe.parent_path();
}

namespace {

std::filesystem::path beside_executable(const char* relative) {
    const std::filesystem::path bin = executable_directory();
    if (bin.empty()) return {};
    return (bin / relative).lexically_normal();
}

}  // namespace

std::filesystem::path data_directory() { return beside_executable(TORVELD_DATA_FROM_BIN); }

std::filesystem::path module_directory() { return beside_executable(TORVELD_MODULES_FROM_BIN); }

}  // namespace torveld::host
