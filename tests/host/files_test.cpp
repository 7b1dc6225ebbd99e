// The class of a failed open or read by its errno value, for the causes that
// no test can make on demand with real files; and the words for an entry that
// cannot be read, with real ones.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "child_process.h"
#include "host/files.h"
#include "temp_dir.h"

namespace torveld::host {
namespace {

// Passes bare errno values to both classifiers, so no file is opened. Each row pairs the class
// expected from an open with the one expected from a read: ENOENT gives not_found and
// read_refused, while EIO gives device_error for both.
TEST(FileFaults, TheCausesThatCannotBeMadeOnDemandAreClassedByErrno) {
    struct Case {
        int error_number;
        FileFault on_open;
        FileFault on_read;
    };
    // The causes of a failed open only are a refused read when a read gives them.
    const Case cases[] = {
        {ENOENT, FileFault::not_found, FileFault::read_refused},
        {ENOTDIR, FileFault::path_not_found, FileFault::read_refused},
        {ELOOP, FileFault::path_not_found, FileFault::read_refused},
        {EMFILE, FileFault::too_many_files, FileFault::read_refused},
        {ENFILE, FileFault::too_many_files, FileFault::read_refused},
        {EACCES, FileFault::access_denied, FileFault::read_refused},
        {EPERM, FileFault::access_denied, FileFault::read_refused},
        {ENAMETOOLONG, FileFault::bad_name, FileFault::read_refused},
        {EISDIR, FileFault::access_denied, FileFault::access_denied},
        {EAGAIN, FileFault::locked, FileFault::locked},
        {ENXIO, FileFault::no_such_unit, FileFault::no_such_unit},
        {ENODEV, FileFault::no_such_unit, FileFault::no_such_unit},
        {ENOMEDIUM, FileFault::not_ready, FileFault::not_ready},
        {EMEDIUMTYPE, FileFault::bad_medium, FileFault::bad_medium},
        {EIO, FileFault::device_error, FileFault::device_error},
        {ENOMEM, FileFault::not_found, FileFault::read_refused},
        {EINVAL, FileFault::not_found, FileFault::read_refused},
    };
    for (const Case& c : cases) {
        // Names the row by its errno text when an expectation fails; the loop then goes on, so one
        // wrong class does not hide the others.
        SCOPED_TRACE(std::strerror(c.error_number));
        EXPECT_EQ(fault_of_open_errno(c.error_number), c.on_open);
        EXPECT_EQ(fault_of_read_errno(c.error_number), c.on_read);
    }
}

}  // namespace

TEST(AccessDenial, SaysWhyAnEntryCannotBeRead) {
    namespace fs = std::filesystem;
    // One entry to put in the folder and the exact words expected for it. Empty words mean no
    // denial, which holds both for a file that reads and for an entry that does not exist.
    struct Case {
        const char* what;
        std::function<void(const fs::path& entry)> make;
        bool unprivileged;  // root reads anything
        const char* words;
    };
    // The loop is a link whose target is its own bare file name, which resolves in the same folder
    // to the link itself.
    const Case cases[] = {
        {"a folder", [](const fs::path& entry) { fs::create_directory(entry); }, false, "it is a folder"},
        {"a symbolic link in a loop", [](const fs::path& entry) { fs::create_symlink(entry.filename(), entry); },
         false, "it is a symbolic link in a loop"},
        {"a file without permission",
         [](const fs::path& entry) {
             // The temporary stream closes at the end of this statement, so the byte is written
             // before the permissions go.
             std::ofstream(entry) << "x";
             fs::permissions(entry, fs::perms::none);
         },
         true, "no permission to read it"},
        {"a file that reads", [](const fs::path& entry) { std::ofstream(entry) << "x"; }, false, ""},
        {"nothing", [](const fs::path&) {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir dir;
        // An unprivileged child must be able to search the folder, or the refusal would come from
        // the folder and not from the entry.
        fs::permissions(dir.path(), fs::perms::all);
        c.make(dir.path() / "fmkit.sc1");
        // The words are compared inside the child, which hands back only a status: 0 for a match,
        // 1 for any other text.
        const std::optional<int> status = test::in_child(
            [&] { return host::access_denial(dir.path(), "fmkit.sc1") == c.words ? 0 : 1; }, c.unprivileged);
        if (!status) GTEST_SKIP() << "cannot run a check as an unprivileged user";
        EXPECT_EQ(*status, 0);
    }
}

}  // namespace torveld::host
