#include "host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "host/retry_interrupted.h"
#include "host/unique_descriptor.h"

namespace torveld::host {

namespace {

char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return to_upper(x) == to_upper(y);
           });
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Control characters and the characters that no PC file name may hold. The
// colon is checked apart, since it may end a drive letter.
bool is_forbidden(char c) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) return true;
    switch (c) {
        case '*': case '?': case '"': case '<': case '>': case '|': return true;
        default: return false;
    }
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The name's fault before any lookup, or none.
FileFault check_name(std::string_view name) {
    if (name.empty()) return FileFault::empty_name;
    if (std::any_of(name.begin(), name.end(), is_forbidden)) return FileFault::bad_name;
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) return FileFault::none;
    // "A:" names a drive, and there are no drives here; a colon anywhere else
    // is a character that names may not hold.
    if (colon == 1 && is_ascii_letter(name[0]) && name.find(':', 2) == std::string_view::npos) {
        return FileFault::no_such_unit;
    }
    return FileFault::bad_name;
}

// The directories and the file name, in order. Repeated separators count as one.
std::vector<std::string> split_components(std::string_view name) {
    std::vector<std::string> components;
    std::string current;
    for (const char c : name) {
        if (is_separator(c)) {
            if (!current.empty()) components.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    components.push_back(std::move(current));  // the file name; empty after a trailing separator
    return components;
}

bool is_dot_entry(std::string_view component) { return component == "." || component == ".."; }

// Looks in the directory for an entry whose name equals component ignoring
// letter case (other than component itself, which is known to be missing).
// found is the first such name in byte order.
FileFault find_case_variant(int directory_fd, const std::string& component, std::string& found) {
    const int list_fd = retry_interrupted([&] { return ::openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (list_fd < 0) {
        // The name cannot be completed when the directory cannot be read.
        return errno == EMFILE || errno == ENFILE ? FileFault::too_many_files : FileFault::no_such_unit;
    }
    DIR* listing = ::fdopendir(list_fd);
    if (listing == nullptr) {
        const int open_error = errno;
        ::close(list_fd);
        // Memory that runs out for the listing is out of memory, as for any
        // other allocation, not a directory that cannot be read.
        if (open_error == ENOMEM) throw std::bad_alloc();
        return FileFault::no_such_unit;
    }
    std::vector<std::string> matches;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr) break;
        const std::string_view entry_name = entry->d_name;
        if (entry_name != component && equal_ignoring_case(entry_name, component)) matches.emplace_back(entry_name);
    }
    const int list_error = errno;
    ::closedir(listing);
    if (list_error != 0) return FileFault::no_such_unit;
    if (matches.empty()) return FileFault::not_found;
    found = *std::min_element(matches.begin(), matches.end());
    return FileFault::none;
}

// Opens a directory on the way to the file, for looking up names in it only.
FileFault open_directory(int parent_fd, const std::string& component, UniqueDescriptor& out) {
    auto open_it = [&](const std::string& name) {
        return retry_interrupted([&] { return ::openat(parent_fd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
    };
    int fd = open_it(component);
    if (fd < 0 && errno == ENOENT && !is_dot_entry(component)) {
        std::string variant;
        const FileFault fault = find_case_variant(parent_fd, component, variant);
        if (fault == FileFault::not_found) return FileFault::path_not_found;
        if (fault != FileFault::none) return fault;
        fd = open_it(variant);
    }
    if (fd < 0) {
        const FileFault fault = fault_of_open_errno(errno);
        return fault == FileFault::not_found ? FileFault::path_not_found : fault;
    }
    out.reset(fd);
    return FileFault::none;
}

// What a file's type allows: a regular file opens, a directory is refused
// access, anything else is a device.
FileFault fault_of_type(mode_t mode) {
    if (S_ISREG(mode)) return FileFault::none;
    if (S_ISDIR(mode)) return FileFault::access_denied;
    return FileFault::device_name;
}

// How a failed call's errno is classed. A row marked open_only holds for an
// open alone: a read that fails so is read_refused, the class of a read
// refused without a device failure.
struct ErrnoClass {
    int error_number;
    FileFault fault;
    bool open_only;
};

constexpr std::array errno_classes{
    ErrnoClass{ENOENT, FileFault::not_found, true},
    ErrnoClass{ENOTDIR, FileFault::path_not_found, true},
    ErrnoClass{ELOOP, FileFault::path_not_found, true},
    ErrnoClass{EMFILE, FileFault::too_many_files, true},
    ErrnoClass{ENFILE, FileFault::too_many_files, true},
    ErrnoClass{EACCES, FileFault::access_denied, true},
    ErrnoClass{EPERM, FileFault::access_denied, true},
    ErrnoClass{ENAMETOOLONG, FileFault::bad_name, true},
    ErrnoClass{EISDIR, FileFault::access_denied, false},
    // A lease or a mandatory lock that another program holds: the call would
    // have to wait for it, and it is made not to wait.
    ErrnoClass{EAGAIN, FileFault::locked, false},
    ErrnoClass{ENXIO, FileFault::no_such_unit, false},
    ErrnoClass{ENODEV, FileFault::no_such_unit, false},
#ifdef ENOMEDIUM
    ErrnoClass{ENOMEDIUM, FileFault::not_ready, false},
#endif
#ifdef EMEDIUMTYPE
    ErrnoClass{EMEDIUMTYPE, FileFault::bad_medium, false},
#endif
    ErrnoClass{EIO, FileFault::device_error, false},
};

enum class FileCall { open, read };

// Any errno without a row is not_found for an open and read_refused for a read.
FileFault fault_of_errno(int error_number, FileCall call) {
    for (const ErrnoClass& row : errno_classes) {
        if (row.error_number == error_number && (call == FileCall::open || !row.open_only)) return row.fault;
    }
    return call == FileCall::open ? FileFault::not_found : FileFault::read_refused;
}

// The fault of a failed look at the file itself, the last component: a link
// loop there is a file that cannot be reached, not a missing directory.
FileFault fault_of_final_errno(int error_number) {
    return error_number == ELOOP ? FileFault::access_denied : fault_of_errno(error_number, FileCall::open);
}

// Looks at the entry name in the directory, following a symbolic link. An
// entry that is there but leads nowhere is broken_link; one that is not there
// at all is not_found.
FileFault look_at(int directory_fd, const std::string& name, struct stat& status) {
    if (::fstatat(directory_fd, name.c_str(), &status, 0) == 0) return FileFault::none;
    const int error_number = errno;
    struct stat link {};
    if (error_number == ENOENT && ::fstatat(directory_fd, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0) {
        return FileFault::broken_link;
    }
    return fault_of_final_errno(error_number);
}

}  // namespace

FileFault fault_of_open_errno(int error_number) { return fault_of_errno(error_number, FileCall::open); }

FileFault fault_of_read_errno(int error_number) { return fault_of_errno(error_number, FileCall::read); }

bool is_device_name(std::string_view component) {
    const std::string_view base = component.substr(0, component.find('.'));
    std::string upper;
    for (const char c : base) upper += to_upper(c);
    while (!upper.empty() && upper.back() == ' ') upper.pop_back();
    static constexpr std::array<std::string_view, 5> plain{"CON", "PRN", "AUX", "NUL", "CLOCK$"};
    if (std::find(plain.begin(), plain.end(), upper) != plain.end()) return true;
    // COM1 to COM9 and LPT1 to LPT9; COM0 and LPT0 are ordinary names.
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
           upper[3] <= '9';
}

FileFault ReadOnlyFile::open(const std::filesystem::path& directory, std::string_view name) {
    close();
    if (const FileFault fault = check_name(name); fault != FileFault::none) return fault;
    std::vector<std::string> components = split_components(name);
    std::string file_name = std::move(components.back());
    components.pop_back();
    if (file_name.empty()) return FileFault::bad_name;
    if (is_device_name(file_name)) return FileFault::device_name;

    // A name that starts with a separator starts at the root, as on the PC.
    const std::string base = is_separator(name.front()) ? std::string("/")
                             : directory.empty()        ? std::string(".")
                                                        : directory.string();
    // The directory the name is resolved through, held open meanwhile.
    UniqueDescriptor current(retry_interrupted([&] { return ::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    if (current.get() < 0) {
        const FileFault fault = fault_of_open_errno(errno);
        return fault == FileFault::not_found ? FileFault::path_not_found : fault;
    }
    for (const std::string& component : components) {
        UniqueDescriptor next;
        if (const FileFault fault = open_directory(current.get(), component, next); fault != FileFault::none) {
            return fault;
        }
        current.reset(next.release());
    }

    // Look at the entry before opening it, so that a device or a FIFO is never
    // opened at all.
    // An entry of the name, whatever it is, is the file asked for; only when
    // there is none is another case of the name looked for.
    struct stat status {};
    if (const FileFault exact = look_at(current.get(), file_name, status); exact != FileFault::none) {
        if (exact != FileFault::not_found) return exact;
        std::string variant;
        if (const FileFault fault = find_case_variant(current.get(), file_name, variant); fault != FileFault::none) {
            return fault;
        }
        file_name = std::move(variant);
        if (const FileFault fault = look_at(current.get(), file_name, status); fault != FileFault::none) return fault;
    }
    if (const FileFault fault = fault_of_type(status.st_mode); fault != FileFault::none) return fault;

    // Not waiting and not taking a terminal: should the entry have been
    // replaced by a FIFO or a device since it was looked at, the open neither
    // hangs nor changes the program's terminal, and the check below refuses it.
    const int fd = retry_interrupted([&] {
        return ::openat(current.get(), file_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    });
    if (fd < 0) return fault_of_final_errno(errno);
    fd_ = fd;
    if (::fstat(fd_, &status) != 0) {
        close();
        return FileFault::device_error;
    }
    if (const FileFault fault = fault_of_type(status.st_mode); fault != FileFault::none) {
        close();
        return fault;
    }
    // Others may read the file while it is open but not write it: a shared
    // lock keeps out a program that holds or takes an exclusive one. The lock
    // is advisory; where the file system offers none, the file is read anyway.
    if (retry_interrupted([&] { return ::flock(fd_, LOCK_SH | LOCK_NB); }) != 0 && errno == EWOULDBLOCK) {
        close();
        return FileFault::locked;
    }
    return FileFault::none;
}

ReadOnlyFile::ReadResult ReadOnlyFile::read(std::span<std::uint8_t> into) {
    ReadResult result;
    while (result.bytes < into.size()) {
        const ssize_t n = retry_interrupted([&] { return ::read(fd_, into.data() + result.bytes, into.size() - result.bytes); });
        if (n < 0) {
            result.fault = fault_of_read_errno(errno);
            return result;
        }
        if (n == 0) break;  // the end of the file
        result.bytes += static_cast<std::size_t>(n);
    }
    return result;
}

void ReadOnlyFile::close() {
    if (fd_ >= 0) ::close(fd_);  // closing a file opened only for reading loses nothing
    fd_ = -1;
}

std::string access_denial(const std::filesystem::path& directory, std::string_view name) {
    const std::string path = (directory.empty() ? std::filesystem::path(".") : directory) / std::string(name);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return errno == ELOOP ? "it is a symbolic link in a loop" : "";
    if (S_ISDIR(status.st_mode)) return "it is a folder";
    const int fd = retry_interrupted([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
    if (fd >= 0) {
        ::close(fd);
        return "";
    }
    return errno == EACCES || errno == EPERM ? "no permission to read it" : "";
}

}  // namespace torveld::host
