// The file a saved screen goes into: named by the time, numbered when the
// name is taken, never written over anything that has the name.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <set>

#include "child_process.h"
#include "host/output_file.h"
#include "backends/window/screen_file.h"
#include "temp_dir.h"

namespace torveld::platform::window {
namespace {

// Saves small texts as screens into a temporary folder and checks the path returned, the bytes on
// disk and the folder's whole listing. Each test gets a fixture of its own, so names taken in one
// test do not shift the numbers in another. The first two tests follow the numbering past taken
// names, and the last two compare the full error text, which blames the folder or the file
// according to which one failed.
class TempFolder : public ::testing::Test {
protected:
    const test::TempDir dir{"torveld-window-test"};
    // Declared after dir, since members are initialised in that order and this one reads dir.
    const std::filesystem::path folder = dir.path();
};

using ScreenFile = TempFolder;

// Only a view: the text must outlive the call it is passed to, as the literals here do.
std::span<const std::byte> bytes_of(std::string_view text) { return std::as_bytes(std::span(text)); }

std::string text_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> entries_of(const std::filesystem::path& folder) {
    std::set<std::string> names;
    // Links are listed under their own names, dangling ones too, so nothing left behind goes
    // uncounted.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

TEST_F(ScreenFile, NamedByTheTimeAndNumberedWhenTaken) {
    std::tm t{};
    // tm counts years from 1900 and months from 0, so 126, 0 and 5 give 20260105.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 3;
    EXPECT_EQ(save_screen_file(folder, t, bytes_of("one")), folder / "torveld-20260105-090703.png");
    EXPECT_EQ(save_screen_file(folder, t, bytes_of("two")), folder / "torveld-20260105-090703-2.png");
    EXPECT_EQ(save_screen_file(folder, t, bytes_of("three")), folder / "torveld-20260105-090703-3.png");
    EXPECT_EQ(text_of(folder / "torveld-20260105-090703.png"), "one");
    EXPECT_EQ(text_of(folder / "torveld-20260105-090703-3.png"), "three");
    EXPECT_EQ(entries_of(folder).size(), 3u);
}

TEST_F(ScreenFile, WhateverHasTheNameIsNeverReplacedFollowedOrWrittenInto) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    // A zeroed tm has day 0, which is no date; its month 0 is already January.
    t.tm_mday = 1;
    const std::filesystem::path first = folder / "torveld-20260101-000000.png";
    const std::filesystem::path second = folder / "torveld-20260101-000000-2.png";
    const std::filesystem::path third = folder / "torveld-20260101-000000-3.png";
    const std::filesystem::path fourth = folder / "torveld-20260101-000000-4.png";
    std::ofstream(folder / "kept") << "keep me";
    std::ofstream(first) << "keep me too";
    std::filesystem::create_symlink(folder / "kept", second);       // a link to a file
    std::filesystem::create_symlink(folder / "would-be-made", third);  // a dangling link
    ASSERT_EQ(::mkfifo(fourth.c_str(), 0644), 0);                    // written into, it would hang
    // The plain name and numbers 2 to 4 are taken, each by another kind of entry, so the first
    // free number is 5.
    EXPECT_EQ(save_screen_file(folder, t, bytes_of("screen")), folder / "torveld-20260101-000000-5.png");
    EXPECT_EQ(text_of(folder / "kept"), "keep me");
    EXPECT_EQ(text_of(first), "keep me too");
    EXPECT_TRUE(std::filesystem::is_symlink(second));
    EXPECT_FALSE(std::filesystem::exists(folder / "would-be-made"));
    EXPECT_EQ(text_of(folder / "torveld-20260101-000000-5.png"), "screen");
    // The kept file, the four taken names and the new screen make six.
    EXPECT_EQ(entries_of(folder).size(), 6u);  // no temporary left
}

TEST_F(ScreenFile, AFolderThatCannotBeWrittenIsAClearError) {
    // The time can stay zeroed because the expected message holds no file name.
    std::tm t{};
    try {
        save_screen_file(folder / "missing", t, bytes_of("x"));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), (folder / "missing").string() + ": cannot write in it: No such file or directory");
    }
}

TEST_F(ScreenFile, AFileThatCannotBeWrittenIsNamedNotItsFolder) {
    // A disk that takes no more (the file-size limit stands in for a full
    // one): the message names the file the screen was to be.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mday = 1;
    const std::string expected = (folder / "torveld-20260101-000000.png").string() + ": cannot write: File too large";
    // Run in a child process because the size limit and the ignored signal hold for a whole
    // process and would spoil later tests.
    const std::optional<int> status = test::in_child(
        [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            // The text is 20 bytes, so it cannot fit in 4; with SIGXFSZ ignored the write fails
            // with EFBIG, "File too large", instead of ending the process.
            const rlimit limit{4, 4};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
            try {
                save_screen_file(folder, t, bytes_of("more than four bytes"));
            } catch (const host::OutputFileError& e) {
                return std::string(e.what()) == expected ? 0 : 1;
            }
            // Each outcome has its own status: 0 the expected message, 1 another message, 2 no
            // error at all, 100 the limit could not be set.
            return 2;
        },
        false);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    // A failed save must also leave no partial file behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace torveld::platform::window
