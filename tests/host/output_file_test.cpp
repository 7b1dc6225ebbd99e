// Output files on real file systems: what stands at the target's name before
// the write (nothing, a file, or one of the name takers: a link, a FIFO, a
// device, a directory, a socket), a folder that cannot be written, a write
// that fails part way, a flush to disk that fails, a signal that ends the
// program meanwhile, and the entries left in the folder afterwards.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "host/output_file.h"
#include "name_takers.h"
#include "temp_dir.h"

// This test program's own fsync and linkat, which the output file's code
// calls in place of the C library's: each makes the system call, unless a
// test has fsync fail with an error of its choice, or has a signal raised as
// soon as a link gives a temporary its name.
namespace file_call_shims {
std::atomic<int> fsync_error{0};         // 0: fsync flushes
std::atomic<int> signal_once_named{0};  // 0: no signal
constexpr std::string_view temporary_prefix = ".torveld-";
}  // namespace file_call_shims

extern "C" int fsync(int fd) {
    if (const int error_number = file_call_shims::fsync_error.load(); error_number != 0) {
        errno = error_number;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int linkat(int from_fd, const char* from, int to_fd, const char* to, int flags) noexcept {
    const int result = static_cast<int>(::syscall(SYS_linkat, from_fd, from, to_fd, to, flags));
    if (result == 0 && std::string_view(to).starts_with(file_call_shims::temporary_prefix)) {
        if (const int signal_number = file_call_shims::signal_once_named.load(); signal_number != 0) {
            ::raise(signal_number);
        }
    }
    return result;
}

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
    std::function<bool(const fs::path& target)> prepare;  // false: cannot be made here, left out
    const char* refusal;  // after "<folder>/out: "; nullptr when the write succeeds
};

TEST(OutputFile, WritesOnlyOverNothingOrARegularFile) {
    std::vector<TargetCase> cases = {
        {"nothing", [](const fs::path&) { return true; }, nullptr},
        {"a regular file, replaced",
         [](const fs::path& t) {
             put_text(t, "an earlier file, longer");
             return true;
         },
         nullptr},
    };
    for (const test::NameTaker& taker : test::name_takers) cases.push_back({taker.what, taker.take, taker.refusal});
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir scratch;
        const fs::path target = scratch.path() / "out";
        if (!c.prepare(target)) continue;
        const std::set<std::string> before = entries_of(scratch.path());
        const fs::file_type type_before = fs::symlink_status(target).type();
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
            // Nothing made, nothing replaced, nothing written through a link.
            EXPECT_EQ(entries_of(scratch.path()), before);
            EXPECT_EQ(fs::symlink_status(target).type(), type_before);
            if (fs::exists(scratch.path() / test::kept_file_name)) {
                EXPECT_TRUE(test::kept_file_intact(scratch.path()));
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
    for (const test::NameTaker& taker : test::name_takers) {
        SCOPED_TRACE(taker.what);
        const TempDir scratch;
        const fs::path target = scratch.path() / "out";
        OutputFile file(target);
        file.write(bytes_of("bytes"));
        if (!taker.take(target)) continue;
        const std::set<std::string> before = entries_of(scratch.path());
        EXPECT_EQ(error_of([&] { file.commit(); }), target.string() + ": " + taker.refusal);
        // The temporary gone, the entry as it was.
        std::set<std::string> left = before;
        std::erase_if(left, [](const std::string& name) { return name.starts_with(".torveld-"); });
        EXPECT_EQ(entries_of(scratch.path()), left);
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(target)));
        if (fs::exists(scratch.path() / test::kept_file_name)) {
            EXPECT_TRUE(test::kept_file_intact(scratch.path()));
        }
    }
}

TEST(OutputFile, AFileBeingWrittenHasNoNameInTheFolderUntilItIsCommitted) {
    const TempDir scratch;
    const fs::path target = scratch.path() / "out";
    {
        OutputFile first(target);
        OutputFile second(target);
        first.write(bytes_of("never committed"));
        second.write(bytes_of("committed"));
        EXPECT_TRUE(fs::is_empty(scratch.path()));
        second.commit();
        EXPECT_EQ(entries_of(scratch.path()), (std::set<std::string>{"out"}));
    }
    EXPECT_EQ(entries_of(scratch.path()), (std::set<std::string>{"out"}));
    EXPECT_EQ(read_text(target), "committed");
}

// The two kinds of temporary: a file without a name (O_TMPFILE), and the
// named one of a file system without such files (FUSE, some network ones),
// forced here on any file system.
struct TemporaryKind {
    const char* name;
    OutputFileOptions options;
    bool unnamed;
};

void PrintTo(const TemporaryKind& kind, std::ostream* out) { *out << kind.name; }

class OutputFileTemporary : public ::testing::TestWithParam<TemporaryKind> {};

TEST_P(OutputFileTemporary, IsTheKindAskedFor) {
    // Without this, a named case that took an unnamed file would pass for
    // the wrong reason.
    const TempDir scratch;
    OutputFile file(scratch.path() / "out", GetParam().options);
    file.write(bytes_of("bytes"));
    const std::set<std::string> entries = entries_of(scratch.path());
    if (GetParam().unnamed) {
        EXPECT_TRUE(entries.empty());
    } else {
        ASSERT_EQ(entries.size(), 1U);
        EXPECT_TRUE(entries.begin()->starts_with(".torveld-") && entries.begin()->ends_with(".tmp"));
    }
    file.commit();
    EXPECT_EQ(entries_of(scratch.path()), (std::set<std::string>{"out"}));
}

TEST_P(OutputFileTemporary, ASignalThatEndsTheProgramWhileAFileIsWrittenLeavesNothingBehind) {
    // SIGKILL cannot be held back: only a file without a name survives it.
    std::vector<int> signals{SIGTERM, SIGHUP, SIGINT, SIGUSR1};
    if (GetParam().unnamed) signals.push_back(SIGKILL);
    for (const int signal_number : signals) {
        SCOPED_TRACE(strsignal(signal_number));
        const TempDir scratch;
        const fs::path target = scratch.path() / "out";
        put_text(target, "the earlier file");
        const std::optional<int> status = test::in_child(
            [&] {
                ::signal(signal_number, SIG_DFL);
                OutputFile file(target, GetParam().options);
                file.write(bytes_of("half of a file"));
                ::raise(signal_number);
                return 0;
            },
            false);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 128 + signal_number);
        EXPECT_EQ(entries_of(scratch.path()), (std::set<std::string>{"out"}));
        EXPECT_EQ(read_text(target), "the earlier file");
    }
}

TEST_P(OutputFileTemporary, ASignalAnywhereInAWriteLeavesTheFileWholeAndNoTemporary) {
    // A signal that comes while the file is written or named leaves no
    // temporary: each child's own timer ends it somewhere in the middle of
    // writing the file again and again, a little later in each child.
    for (int child = 0; child < 20; ++child) {
        const TempDir scratch;
        const fs::path target = scratch.path() / "out";
        const suseconds_t after_us = 300 + 97 * child;
        const OutputFileOptions options = GetParam().options;
        const std::optional<int> status = test::in_child(
            [&] {
                ::signal(SIGALRM, SIG_DFL);
                const auto write_once = [&] {
                    OutputFile file(target, options);
                    file.write(bytes_of("a whole file"));
                    file.commit();
                };
                write_once();
                const itimerval once{{0, 0}, {0, after_us}};
                if (::setitimer(ITIMER_REAL, &once, nullptr) != 0) return 100;
                for (;;) write_once();
            },
            false);
        ASSERT_TRUE(status.has_value());
        ASSERT_EQ(*status, 128 + SIGALRM);
        ASSERT_EQ(entries_of(scratch.path()), (std::set<std::string>{"out"})) << "after " << after_us << " us";
        ASSERT_EQ(read_text(target), "a whole file");
    }
}

TEST_P(OutputFileTemporary, TheSignalsAreLetGoOnceTheTemporaryIsGone) {
    // Held only while a named temporary stands: before, after a commit and
    // after a failure the mask is the caller's.
    const TempDir scratch;
    sigset_t before;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);
    const auto mask_is_as_before = [&] {
        sigset_t now;
        pthread_sigmask(SIG_SETMASK, nullptr, &now);
        return sigismember(&now, SIGTERM) == sigismember(&before, SIGTERM) &&
               sigismember(&now, SIGHUP) == sigismember(&before, SIGHUP);
    };
    {
        OutputFile file(scratch.path() / "out", GetParam().options);
        file.write(bytes_of("bytes"));
        file.commit();
        EXPECT_TRUE(mask_is_as_before());
    }
    {
        OutputFile file(scratch.path() / "dropped", GetParam().options);
        file.write(bytes_of("bytes"));
    }
    EXPECT_TRUE(mask_is_as_before());
    {
        OutputFile file = OutputFile::for_new_name(scratch.path(), {}, GetParam().options);
        file.write(bytes_of("bytes"));
        EXPECT_FALSE(file.commit_as_new("out"));
        EXPECT_TRUE(file.commit_as_new("new"));
        EXPECT_TRUE(mask_is_as_before());
    }
    EXPECT_EQ(entries_of(scratch.path()), (std::set<std::string>{"new", "out"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutputFileTemporary,
                         ::testing::Values(TemporaryKind{"unnamed", {}, true},
                                           TemporaryKind{"named", {.unnamed_allowed = false}, false}),
                         [](const ::testing::TestParamInfo<TemporaryKind>& info) { return info.param.name; });

// A flush to disk that fails, for each way of putting a file in place: the
// write fails with the cause, nothing new is left, an earlier file stays. A
// file system that cannot flush at all (EINVAL) loses nothing by it.
struct FlushCase {
    const char* name;
    int fsync_error;
    bool as_new;          // commit_as_new("free"), else commit()
    const char* refusal;  // after "<target>: "; nullptr when written
    bool named = false;   // a named temporary, as where the file system has no unnamed files
};

// Cases by name in the test log.
void PrintTo(const FlushCase& c, std::ostream* out) { *out << c.name; }

class FlushFailure : public ::testing::TestWithParam<FlushCase> {
protected:
    void TearDown() override { file_call_shims::fsync_error = 0; }
};

TEST_P(FlushFailure, FailsTheWriteBeforeTheFileHasItsName) {
    const FlushCase& c = GetParam();
    const TempDir scratch;
    const fs::path target = scratch.path() / "out";
    put_text(target, "the earlier file");
    OutputFile file(target, {.unnamed_allowed = !c.named});
    file.write(bytes_of("new bytes"));
    file_call_shims::fsync_error = c.fsync_error;
    const fs::path named = c.as_new ? scratch.path() / "free" : target;
    const std::string error = error_of([&] {
        if (c.as_new) {
            EXPECT_TRUE(file.commit_as_new("free"));
        } else {
            file.commit();
        }
    });
    file_call_shims::fsync_error = 0;
    if (c.refusal == nullptr) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(read_text(named), "new bytes");
        return;
    }
    EXPECT_EQ(error, target.string() + ": " + c.refusal);
    EXPECT_EQ(entries_of(scratch.path()), (std::set<std::string>{"out"}));
    EXPECT_EQ(read_text(target), "the earlier file");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlushFailure,
    ::testing::ValuesIn(std::vector<FlushCase>{
        {"commit_input_output_error", EIO, false, "cannot write: Input/output error"},
        {"commit_disk_full", ENOSPC, false, "cannot write: No space left on device"},
        {"commit_as_new_input_output_error", EIO, true, "cannot write: Input/output error"},
        {"commit_as_new_disk_full", ENOSPC, true, "cannot write: No space left on device"},
        {"commit_file_system_without_flush", EINVAL, false, nullptr},
        {"commit_as_new_file_system_without_flush", EINVAL, true, nullptr},
        {"named_commit_input_output_error", EIO, false, "cannot write: Input/output error", true},
        {"named_commit_as_new_disk_full", ENOSPC, true, "cannot write: No space left on device", true},
        {"named_commit_file_system_without_flush", EINVAL, false, nullptr, true},
    }),
    [](const ::testing::TestParamInfo<FlushCase>& info) { return std::string(info.param.name); });

// A signal that comes the moment the temporary has its name waits until the
// file has the target's: it then ends the program with nothing left behind,
// every time.
class SignalWhileNamed : public ::testing::TestWithParam<int> {};

TEST_P(SignalWhileNamed, WaitsUntilTheFileHasTheTargetsName) {
    const int signal_number = GetParam();
    const TempDir scratch;
    const fs::path target = scratch.path() / "out";
    put_text(target, "the earlier file");
    // Status 99: the file was put in place without a temporary name, so
    // the signal never came.
    constexpr int never_named = 99;
    const std::optional<int> status = test::in_child(
        [&] {
            ::signal(signal_number, SIG_DFL);
            file_call_shims::signal_once_named = signal_number;
            write_output_file(target, bytes_of("a whole file"));
            return never_named;
        },
        false);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 128 + signal_number);
    EXPECT_EQ(entries_of(scratch.path()), (std::set<std::string>{"out"}));
    EXPECT_EQ(read_text(target), "a whole file");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileNamed, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGALRM, SIGUSR1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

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
