// Output files on real file systems: what stands at the target's name before
// the write (nothing, a file, a link, a FIFO, a device, a directory), a folder
// that cannot be written, a write that fails part way, and the entries left
// in the folder afterwards.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "host/output_file.h"
#include "temp_dir.h"

namespace torveld::host {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::span<const std::byte> bytes_of(std::string_view text) { return std::as_bytes(std::span(text)); }

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void put_text(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

std::set<std::string> entries_of(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const OutputFileError& e) {
        return e.what();
    }
    return "";
}

// What stands at the target's name, and what writing there must do.
struct TargetCase {
    const char* what;
    std::function<void(const fs::path& folder)> prepare;  // makes the entry "out" in the folder
    const char* refusal;  // after "<folder>/out: "; nullptr when the write succeeds
};

TEST(OutputFile, WritesOnlyOverNothingOrARegularFile) {
    const TargetCase cases[] = {
        {"nothing", [](const fs::path&) {}, nullptr},
        {"a regular file, replaced", [](const fs::path& d) { put_text(d / "out", "an earlier file, longer"); }, nullptr},
        {"a link to a file elsewhere",
         [](const fs::path& d) {
             put_text(d / "elsewhere", "kept");
             fs::create_symlink(d / "elsewhere", d / "out");
         },
         "is a symbolic link, which is never followed; not written"},
        {"a dangling link", [](const fs::path& d) { fs::create_symlink(d / "would-be-made", d / "out"); },
         "is a symbolic link, which is never followed; not written"},
        {"a link to a directory", [](const fs::path& d) { fs::create_directory_symlink(d / "..", d / "out"); },
         "is a symbolic link, which is never followed; not written"},
        // Opened for writing, a FIFO would hang the write until a reader came.
        {"a FIFO", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "out").c_str(), 0644), 0); },
         "is a FIFO, not a regular file; not written"},
        {"a directory", [](const fs::path& d) { fs::create_directory(d / "out"); }, "is a directory; not written"},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir scratch;
        c.prepare(scratch.path());
        const std::set<std::string> before = entries_of(scratch.path());
        const fs::path target = scratch.path() / "out";
        const std::string error = error_of([&] { write_output_file(target, bytes_of("new bytes")); });
        if (c.refusal == nullptr) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(read_text(target), "new bytes");
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
            std::set<std::string> expected = before;
            expected.insert("out");
            EXPECT_EQ(entries_of(scratch.path()), expected);
        } else {
            EXPECT_EQ(error, target.string() + ": " + c.refusal);
            // Nothing made, nothing replaced, nothing written through the link.
            EXPECT_EQ(entries_of(scratch.path()), before);
            if (fs::exists(scratch.path() / "elsewhere")) {
                EXPECT_EQ(read_text(scratch.path() / "elsewhere"), "kept");
            }
        }
    }
}

TEST(OutputFile, RefusesADeviceAndLeavesItAsItIs) {
    // A null device of the test's own, so that a writer that went wrong
    // could never replace the system's /dev/null.
    const TempDir scratch;
    const fs::path device = scratch.path() / "null";
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make a device node";
    EXPECT_EQ(error_of([&] { write_output_file(device, bytes_of("x")); }),
              device.string() + ": is a device, not a regular file; not written");
    struct stat status {};
    ASSERT_EQ(::lstat(device.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(entries_of(scratch.path()), (std::set<std::string>{"null"}));
}

TEST(OutputFile, RefusesWhatCannotBeWrittenWithTheCause) {
    const TempDir scratch;
    fs::create_directory(scratch.path() / "dir");
    put_text(scratch.path() / "plain", "x");
    struct Case {
        fs::path target;
        std::string message;
    };
    const Case cases[] = {
        {scratch.path() / "missing" / "out", "cannot write in its folder: No such file or directory"},
        {scratch.path() / "plain" / "out", "cannot write in its folder: Not a directory"},
        {scratch.path() / "dir" / "", "names no file; not written"},
        {scratch.path() / "dir" / "..", "names no file; not written"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of([&] { write_output_file(c.target, bytes_of("x")); }), c.target.string() + ": " + c.message);
    }
    EXPECT_EQ(entries_of(scratch.path()), (std::set<std::string>{"dir", "plain"}));
    EXPECT_TRUE(fs::is_empty(scratch.path() / "dir"));
}

TEST(OutputFile, AFolderThatCannotBeWrittenIsRefusedAsItIs) {
    const TempDir scratch;
    fs::create_directory(scratch.path() / "closed");
    fs::permissions(scratch.path() / "closed", fs::perms(0555));
    const fs::path target = scratch.path() / "closed" / "out";
    // Root may write anywhere, so the writer is an unprivileged child.
    const std::optional<int> status = test::in_child(
        [&] {
            const std::string error = error_of([&] { write_output_file(target, bytes_of("x")); });
            return error == target.string() + ": cannot create: Permission denied" ? 0 : 1;
        },
        true);
    if (!status) GTEST_SKIP() << "cannot run a child as an unprivileged user";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(fs::is_empty(scratch.path() / "closed"));
}

TEST(OutputFile, AWriteThatFailsLeavesTheEarlierFileAndNoTemporary) {
    const TempDir scratch;
    const fs::path target = scratch.path() / "out";
    put_text(target, "the earlier file");
    // A file-size limit makes the disk full for this child alone: with
    // SIGXFSZ ignored, the write past the limit fails with EFBIG.
    const std::optional<int> status = test::in_child(
        [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
            const std::string big(100'000, 'b');
            const std::string error = error_of([&] { write_output_file(target, bytes_of(big)); });
            return error == target.string() + ": cannot write: File too large" ? 0 : 1;
        },
        false);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(read_text(target), "the earlier file");
    EXPECT_EQ(entries_of(scratch.path()), (std::set<std::string>{"out"}));
}

TEST(OutputFile, AnEntrySwappedInWhileWritingIsRefusedAtTheCommit) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& target)> swap_in;
        const char* refusal;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0644), 0); },
         "is a FIFO, not a regular file; not written"},
        {"a link", [](const fs::path& t) { fs::create_symlink("/etc/passwd", t); },
         "is a symbolic link, which is never followed; not written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir scratch;
        const fs::path target = scratch.path() / "out";
        OutputFile file(target);
        file.write(bytes_of("bytes"));
        c.swap_in(target);
        EXPECT_EQ(error_of([&] { file.commit(); }), target.string() + ": " + c.refusal);
        EXPECT_EQ(entries_of(scratch.path()), (std::set<std::string>{"out"}));
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(target)));
    }
}

TEST(OutputFile, TheTemporaryHasAFreshHiddenNameAndGoesWhenNotCommitted) {
    const TempDir scratch;
    const fs::path target = scratch.path() / "out";
    {
        OutputFile first(target);
        OutputFile second(target);
        const std::set<std::string> temporaries = entries_of(scratch.path());
        ASSERT_EQ(temporaries.size(), 2u);
        for (const std::string& name : temporaries) EXPECT_TRUE(name.starts_with(".torveld-")) << name;
        first.write(bytes_of("never committed"));
    }
    EXPECT_TRUE(fs::is_empty(scratch.path()));
}

TEST(OutputFile, ACommitAsNewNeverReplacesAnything) {
    const TempDir scratch;
    put_text(scratch.path() / "taken", "kept");
    fs::create_symlink(scratch.path() / "nowhere", scratch.path() / "linked");
    OutputFile file(scratch.path() / "taken");
    file.write(bytes_of("new"));
    EXPECT_FALSE(file.commit_as_new("taken"));
    EXPECT_FALSE(file.commit_as_new("linked"));
    EXPECT_TRUE(file.commit_as_new("free"));
    EXPECT_EQ(read_text(scratch.path() / "taken"), "kept");
    EXPECT_EQ(read_text(scratch.path() / "free"), "new");
    EXPECT_FALSE(fs::exists(scratch.path() / "nowhere"));
    EXPECT_EQ(entries_of(scratch.path()), (std::set<std::string>{"free", "linked", "taken"}));
}

}  // namespace
}  // namespace torveld::host
