// A folder's names as readdir gives them, and the folders that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "host/folder_entries.h"
#include "temp_dir.h"

namespace torveld::host {
namespace {

TEST(FolderEntries, GivesEveryNameButTheFolderAndItsParent) {
    const test::TempDir dir;
    std::ofstream(dir / "a.png") << "x";
    std::ofstream(dir / ".hidden") << "x";
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    std::vector<std::string> names = folder_entry_names(dir.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a.png", "dangling", "sub"}));
    EXPECT_TRUE(folder_entry_names(dir / "sub").empty());
}

TEST(FolderEntries, AFolderThatCannotBeReadIsRefusedWithTheCause) {
    const test::TempDir dir;
    std::ofstream(dir / "file") << "x";
    struct Case {
        std::filesystem::path folder;
        int error_number;
    };
    for (const Case& c : {Case{dir / "missing", ENOENT}, Case{dir / "file", ENOTDIR}}) {
        try {
            (void)folder_entry_names(c.folder);
            ADD_FAILURE() << "read " << c.folder;
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), c.error_number) << c.folder;
            EXPECT_EQ(std::string(e.what()).rfind(c.folder.string(), 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace torveld::host
