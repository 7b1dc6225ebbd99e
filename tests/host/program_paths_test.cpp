#include "host/program_paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

namespace {

TEST(ProgramPaths, TheFoldersLieBesideTheExecutablesBinFolder) {
    char exe[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    const std::filesystem::path bin = std::filesystem::path(exe).parent_path();
    EXPECT_EQ(torveld::host::executable_directory(), bin);
    EXPECT_EQ(torveld::host::data_directory(), (bin / ".." / "share" / "torveld").lexically_normal());
    EXPECT_EQ(torveld::host::module_directory().parent_path().parent_path(), bin.parent_path());
    EXPECT_EQ(torveld::host::module_directory().filename(), "torveld");
}

}  // namespace
