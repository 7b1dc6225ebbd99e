#include "host/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "host/retry_interrupted.h"

namespace torveld::host {

namespace {

// How many random names are tried before the folder is given up on; a clash
// of 64 random bits is a sign of something else at work.
constexpr int temporary_name_attempts = 16;

std::string with_cause(const std::filesystem::path& target, std::string_view cause, int error_number) {
    std::string message = target.string() + ": " + std::string(cause);
    if (error_number != 0) message += std::string(": ") + std::strerror(error_number);
    return message;
}

// Why an entry of this type is not written over, or nothing for a regular file.
std::optional<std::string_view> refusal_of_type(mode_t mode) {
    if (S_ISREG(mode)) return std::nullopt;
    if (S_ISLNK(mode)) return "is a symbolic link, which is never followed; not written";
    if (S_ISDIR(mode)) return "is a directory; not written";
    if (S_ISFIFO(mode)) return "is a FIFO, not a regular file; not written";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file; not written";
    return "is a device, not a regular file; not written";
}

// The target's last component, or nothing when the path names no file.
std::optional<std::string> file_name_of(const std::filesystem::path& target) {
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return name;
}

// A folder, opened only to look up and make names in it. A failure names
// the target, or the folder itself when it is the target.
int open_folder(const std::filesystem::path& folder, const std::filesystem::path& target) {
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    const int fd = retry_interrupted([&] { return ::open(name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
    if (fd >= 0) return fd;
    const int error_number = errno;
    if (folder == target) throw OutputFileError(with_cause(target, "cannot write in it", error_number));
    throw OutputFileError(with_cause(target, "cannot write in its folder", error_number));
}

int open_folder_of(const std::filesystem::path& target) { return open_folder(target.parent_path(), target); }

// Throws when the entry `name` in the folder exists and is not a regular file.
void check_entry(int folder_fd, const std::string& name, const std::filesystem::path& target) {
    struct stat status {};
    if (::fstatat(folder_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return;
        throw OutputFileError(with_cause(target, "cannot look at it", errno));
    }
    if (const auto refusal = refusal_of_type(status.st_mode)) throw OutputFileError(with_cause(target, *refusal, 0));
}

// 64 bits from the system's random source, read each time: an object kept
// for it (a thread-local random device) would have its destructor registered
// on first use, and the C library ends the program when it has no memory
// for that.
std::string random_temporary_name() {
    std::uint64_t bits = 0;
    if (retry_interrupted([&] { return ::getrandom(&bits, sizeof bits, 0); }) != static_cast<ssize_t>(sizeof bits)) {
        throw OutputFileError(std::string("no random name for a temporary: ") + std::strerror(errno));
    }
    char name[32];
    std::snprintf(name, sizeof name, ".torveld-%016llx.tmp", static_cast<unsigned long long>(bits));
    return name;
}

// The path through which an open file without a name can be given one.
std::string descriptor_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A file without a name in the folder (O_TMPFILE), which the system removes
// when it is closed, however the program ends; -1 where the file system or
// the system cannot make one, or cannot name it afterwards (no /proc), and
// the folder must take a named temporary instead. Throws for the causes that
// forbid any new file (no permission, a full disk, a read-only system).
int open_unnamed_file(int folder_fd, const std::filesystem::path& target) {
    const int fd = retry_interrupted([&] { return ::openat(folder_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); });
    if (fd < 0) {
        // Not supported here: the named way.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT) return -1;
        throw OutputFileError(with_cause(target, "cannot create", errno));
    }
    struct stat status {};
    if (::stat(descriptor_path(fd).c_str(), &status) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Every signal that can be held back, held for the few calls during which a
// temporary has a name, so that no signal ends the program while one stands
// in the folder; they are delivered once it is gone or renamed.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &previous_);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_{};
};

static_assert(sizeof(sigset_t) <= sizeof(SignalMask), "a signal mask fits its stand-in");

// Holds back every signal that can be held, keeping the mask as it was.
void hold_all_signals(SignalMask& previous) {
    sigset_t all;
    sigfillset(&all);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &all, &before);
    std::memcpy(previous.bytes, &before, sizeof before);
}

void restore_signals(const SignalMask& previous) {
    sigset_t before;
    std::memcpy(&before, previous.bytes, sizeof before);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

std::string required_name(const std::filesystem::path& target) {
    const std::optional<std::string> name = file_name_of(target);
    if (!name) throw OutputFileError(target.string() + ": names no file; not written");
    return *name;
}

}  // namespace

void check_output_target(const std::filesystem::path& target) {
    const std::string name = required_name(target);
    const int folder_fd = open_folder_of(target);
    try {
        check_entry(folder_fd, name, target);
    } catch (...) {
        ::close(folder_fd);
        throw;
    }
    ::close(folder_fd);
}

OutputFile::OutputFile(std::filesystem::path target, bool check_target, std::string_view planned_name,
                       OutputFileOptions options)
    : target_(std::move(target)),
      shown_(planned_name.empty() ? target_ : target_ / std::string(planned_name)),
      name_(check_target ? required_name(target_) : std::string()),
      folder_fd_(check_target ? open_folder_of(target_) : open_folder(target_, target_)) {
    if (check_target) {
        try {
            check_entry(folder_fd_, name_, target_);
        } catch (...) {
            ::close(folder_fd_);
            throw;
        }
    }
    if (options.unnamed_allowed) {
        try {
            fd_ = open_unnamed_file(folder_fd_, shown_);
        } catch (...) {
            ::close(folder_fd_);
            throw;
        }
    }
    if (fd_ >= 0) {
        unnamed_ = true;
        return;
    }
    try {
        make_named_temporary();
    } catch (...) {
        ::close(folder_fd_);
        throw;
    }
}

void OutputFile::make_named_temporary() {
    // Held from before the name exists: a signal that ends the program can
    // come only once the name is gone again, or is the target's.
    held_mask_.emplace();
    hold_all_signals(*held_mask_);
    int error_number = EEXIST;
    try {
        for (int attempt = 0; attempt < temporary_name_attempts && error_number == EEXIST; ++attempt) {
            std::string candidate = random_temporary_name();
            fd_ = retry_interrupted([&] {
                return ::openat(folder_fd_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0666);
            });
            if (fd_ >= 0) {
                temporary_name_ = std::move(candidate);
                return;
            }
            error_number = errno;
        }
    } catch (...) {
        // No random source, or no memory for the name.
        forget_temporary_name();
        throw;
    }
    forget_temporary_name();
    throw OutputFileError(with_cause(shown_, "cannot create", error_number));
}

void OutputFile::forget_temporary_name() {
    temporary_name_.clear();
    if (!held_mask_) return;
    restore_signals(*held_mask_);
    held_mask_.reset();
}

OutputFile::~OutputFile() {
    // An unnamed temporary goes with its descriptor.
    if (fd_ >= 0) ::close(fd_);
    remove_temporary();
    ::close(folder_fd_);
}

void OutputFile::remove_temporary() {
    if (temporary_name_.empty()) return;
    ::unlinkat(folder_fd_, temporary_name_.c_str(), 0);
    forget_temporary_name();
}

void OutputFile::fail(const std::filesystem::path& path, const std::string& cause, int error_number) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    remove_temporary();
    throw OutputFileError(with_cause(path, cause, error_number));
}

void OutputFile::write(std::span<const std::byte> bytes) {
    // After a failure or a commit there is nothing left to write into.
    if (fd_ < 0 || flushed_) throw OutputFileError(target_.string() + ": cannot write: already closed");
    while (!bytes.empty()) {
        const ssize_t written = retry_interrupted([&] { return ::write(fd_, bytes.data(), bytes.size()); });
        if (written < 0) fail(shown_, "cannot write", errno);
        // A write that takes nothing and reports no error would repeat forever.
        if (written == 0) fail(shown_, "cannot write", EIO);
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void OutputFile::finish_writing() {
    if (unnamed_) {
        if (fd_ < 0) throw OutputFileError(target_.string() + ": cannot write: already closed");
        // The descriptor stays open: it is what gives the file its name.
        if (!flushed_ && ::fsync(fd_) != 0 && errno != EINVAL) fail(shown_, "cannot write", errno);
        flushed_ = true;
        return;
    }
    if (temporary_name_.empty()) throw OutputFileError(target_.string() + ": cannot write: already closed");
    if (fd_ < 0) return;  // finished by an earlier commit_as_new()
    // A file system that cannot flush (EINVAL) has nothing more to lose.
    if (::fsync(fd_) != 0 && errno != EINVAL) fail(shown_, "cannot write", errno);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) fail(shown_, "cannot write", errno);
}

void OutputFile::close_unnamed() {
    // Its bytes are on the disk already; closing can lose nothing more.
    ::close(std::exchange(fd_, -1));
}

void OutputFile::put_unnamed_in_place() {
    // The file is linked under a fresh temporary name, then renamed over
    // the target: rename is what replaces an entry whole. The signals wait
    // while it has that name.
    const SignalsHeld held;
    int error_number = EEXIST;
    for (int attempt = 0; attempt < temporary_name_attempts && error_number == EEXIST; ++attempt) {
        std::string candidate = random_temporary_name();
        if (::linkat(AT_FDCWD, descriptor_path(fd_).c_str(), folder_fd_, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_name_ = std::move(candidate);
            error_number = 0;
        } else {
            error_number = errno;
        }
    }
    if (error_number != 0) fail(target_, "cannot put it in place", error_number);
    try {
        check_entry(folder_fd_, name_, target_);
    } catch (const OutputFileError&) {
        remove_temporary();
        close_unnamed();
        throw;
    }
    if (::renameat(folder_fd_, temporary_name_.c_str(), folder_fd_, name_.c_str()) != 0) {
        fail(target_, "cannot put it in place", errno);
    }
    temporary_name_.clear();
    close_unnamed();
}

void OutputFile::commit() {
    // A temporary made for a new name has no target to replace.
    if (name_.empty()) throw OutputFileError(target_.string() + ": is a folder; not written");
    finish_writing();
    if (unnamed_) {
        put_unnamed_in_place();
        return;
    }
    try {
        check_entry(folder_fd_, name_, target_);
    } catch (const OutputFileError&) {
        remove_temporary();
        throw;
    }
    if (::renameat(folder_fd_, temporary_name_.c_str(), folder_fd_, name_.c_str()) != 0) {
        fail(target_, "cannot put it in place", errno);
    }
    forget_temporary_name();
}

bool OutputFile::commit_as_new(std::string_view file_name) {
    finish_writing();
    const std::string name(file_name);
    const std::filesystem::path path = (name_.empty() ? target_ : target_.parent_path()) / name;
    if (unnamed_) {
        // A link never replaces an entry, and gives the file its one name
        // at once: there is no temporary name at all.
        if (::linkat(AT_FDCWD, descriptor_path(fd_).c_str(), folder_fd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            close_unnamed();
            return true;
        }
        if (errno == EEXIST) return false;
        fail(path, "cannot put it in place", errno);
    }
    if (::renameat2(folder_fd_, temporary_name_.c_str(), folder_fd_, name.c_str(), RENAME_NOREPLACE) == 0) {
        forget_temporary_name();
        return true;
    }
    if (errno == EEXIST) return false;
    // A file system without the no-replace rename: a hard link also never
    // replaces an entry, and the temporary's own name goes afterwards.
    if (errno != EINVAL && errno != ENOSYS) fail(path, "cannot put it in place", errno);
    if (::linkat(folder_fd_, temporary_name_.c_str(), folder_fd_, name.c_str(), 0) != 0) {
        if (errno == EEXIST) return false;
        fail(path, "cannot put it in place", errno);
    }
    remove_temporary();
    return true;
}

void write_output_file(const std::filesystem::path& target, std::span<const std::byte> bytes) {
    OutputFile file(target);
    file.write(bytes);
    file.commit();
}

}  // namespace torveld::host
