// The window module of the program's own build known by its file's build ID,
// without loading it; every other file is not it, and reading one never
// blocks or fails the program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backends/window/module_build_id.h"
#include "backends/window/module_loader.h"
#include "temp_dir.h"

namespace torveld::platform::window {
namespace {

const std::filesystem::path built_module = TORVELD_WINDOW_MODULE;
const std::filesystem::path stale_modules = TORVELD_STALE_MODULE_DIR;

std::vector<char> bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const std::filesystem::path& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(ModuleBuildId, TheModuleBuiltWithTheProgramIsKnownByItsFile) {
    const std::string id = elf_build_id(built_module);
    EXPECT_EQ(id.size(), 40u) << id;  // the linker's SHA-1
    EXPECT_EQ(id, built_window_module_id());
    EXPECT_TRUE(is_built_window_module(built_module));
}

TEST(ModuleBuildId, ModulesOfOtherBuildsAreNotIt) {
    for (const char* file : {"no_handshake.so", "other_version.so", "other_release.so", "other_types.so"}) {
        const std::filesystem::path module = stale_modules / file;
        EXPECT_FALSE(elf_build_id(module).empty()) << file;
        EXPECT_FALSE(is_built_window_module(module)) << file;
    }
}

// The module with one bit of its build ID changed: the same file otherwise.
TEST(ModuleBuildId, AnotherBuildIdIsAnotherModule) {
    const test::TempDir dir;
    std::vector<char> bytes = bytes_of(built_module);
    const std::string id = built_window_module_id();
    ASSERT_EQ(id.size(), 40u);
    std::vector<char> raw;
    for (std::size_t i = 0; i < id.size(); i += 2) raw.push_back(static_cast<char>(std::stoi(id.substr(i, 2), nullptr, 16)));
    const auto at = std::search(bytes.begin(), bytes.end(), raw.begin(), raw.end());
    ASSERT_NE(at, bytes.end());
    *at = static_cast<char>(*at ^ 1);
    const std::filesystem::path changed = dir.path() / "torveld-window.so";
    write(changed, bytes);
    EXPECT_NE(elf_build_id(changed), id);
    EXPECT_EQ(elf_build_id(changed).size(), 40u);
    EXPECT_FALSE(is_built_window_module(changed));
}

// What may stand where the module should be: none has a build ID, and a
// FIFO is not waited on.
TEST(ModuleBuildId, WhatIsNoElfFileHasNone) {
    const test::TempDir dir;
    const std::vector<char> module = bytes_of(built_module);
    struct Case {
        const char* name;
        void (*make)(const std::filesystem::path& path, const std::vector<char>& module);
    };
    const std::vector<Case> cases{
        {"missing", [](const std::filesystem::path&, const std::vector<char>&) {}},
        {"empty", [](const std::filesystem::path& p, const std::vector<char>&) { write(p, {}); }},
        {"text", [](const std::filesystem::path& p, const std::vector<char>&) { write(p, {'n', 'o', 't', '\n'}); }},
        {"the headers cut short",
         [](const std::filesystem::path& p, const std::vector<char>& m) { write(p, {m.begin(), m.begin() + 100}); }},
        {"a directory", [](const std::filesystem::path& p, const std::vector<char>&) { std::filesystem::create_directory(p); }},
        {"a FIFO", [](const std::filesystem::path& p, const std::vector<char>&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        const std::filesystem::path path = dir.path() / c.name;
        c.make(path, module);
        EXPECT_EQ(elf_build_id(path), "") << c.name;
        EXPECT_FALSE(is_built_window_module(path)) << c.name;
    }
}

}  // namespace
}  // namespace torveld::platform::window
