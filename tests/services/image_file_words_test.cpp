// The words after a failure's report: a folder's name as the user is shown it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "services/image_file_words.h"

namespace torveld {
namespace {

namespace fs = std::filesystem;

TEST(ImageFileWords, AFolderIsNamedAbsoluteAndPlain) {
    const std::string here = fs::current_path().string();
    const struct {
        const char* folder;
        std::string name;
    } cases[] = {
        {".", here},
        {"", here},
        {"share/./torveld/", here + "/share/torveld"},
        {"/usr/lib/../share/torveld/.", "/usr/share/torveld"},
        {"/", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(folder_name(c.folder), c.name) << '"' << c.folder << '"';
}

}  // namespace
}  // namespace torveld
