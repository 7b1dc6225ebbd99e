// The build ID that the linker writes into an ELF file (its NT_GNU_BUILD_ID
// note): the same for the same code built the same way, another for any
// other. The program keeps the window module's own, taken from the module
// as it was built beside it, and so knows the module of its own build from
// its file alone, without loading it (module_loader.cpp).
#pragma once

#include <filesystem>
#include <string>

namespace torveld::platform::window {

// The build ID of the ELF file at `path`, in lower-case hexadecimal; empty
// when it is no regular file, no ELF file of this machine's kind, or has no
// build ID. Reads the file's headers and notes only.
std::string elf_build_id(const std::filesystem::path& path);

// The build ID of the window module built with this program; empty where
// the window was not built, or its build ID could not be read.
const char* built_window_module_id();

}  // namespace torveld::platform::window
