// Everything but a regular file that can already have the name a program is
// about to write: the entries the one safe writer refuses, each with the
// words of its refusal. The tests of every part that writes files put each of
// them in the way and expect the refusal, the entry left as it was and
// nothing written through it.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace torveld::test {

// The regular file beside the name that a link to a file points at. Whatever
// is written to the name, it must still read kept_text.
inline constexpr const char* kept_file_name = "kept";
inline constexpr const char* kept_text = "kept";

inline bool kept_file_intact(const std::filesystem::path& folder) {
    std::ifstream in(folder / kept_file_name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {}) == kept_text;
}

struct NameTaker {
    const char* what;
    // Makes the entry at name. False when it could not be made: a failure of
    // the test, except for a device node, which only a privileged user can
    // make and which a test then leaves out.
    bool (*take)(const std::filesystem::path& name);
    const char* refusal;  // what the writer says of it, after "<name>: "
};

namespace name_taker {

inline bool made(bool ok, const char* what, const std::filesystem::path& name) {
    EXPECT_TRUE(ok) << "cannot make " << what << " at " << name << ": " << std::strerror(errno);
    return ok;
}

inline bool directory(const std::filesystem::path& name) { return std::filesystem::create_directory(name); }

// Opened for writing, a FIFO would hang the writer until a reader came.
inline bool fifo(const std::filesystem::path& name) { return made(::mkfifo(name.c_str(), 0644) == 0, "a FIFO", name); }

inline bool link_to_a_file(const std::filesystem::path& name) {
    const std::filesystem::path kept = name.parent_path() / kept_file_name;
    if (!std::filesystem::exists(kept)) std::ofstream(kept, std::ios::binary) << kept_text;
    std::filesystem::create_symlink(kept, name);
    return true;
}

// Followed, a dangling link would make the file it names.
inline bool dangling_link(const std::filesystem::path& name) {
    std::filesystem::create_symlink(name.parent_path() / "would-be-made", name);
    return true;
}

inline bool link_to_a_directory(const std::filesystem::path& name) {
    std::filesystem::create_directory_symlink(name.parent_path(), name);
    return true;
}

// A null device of the test's own, so that a writer that went wrong could
// never replace the system's /dev/null.
inline bool device(const std::filesystem::path& name) {
    return ::mknod(name.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
}

// A Unix socket bound to the name; the entry stays once the socket is closed.
inline bool socket(const std::filesystem::path& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.native().size() >= sizeof address.sun_path) return made(false, "a socket (the name is too long)", name);
    std::memcpy(address.sun_path, name.c_str(), name.native().size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return made(bound, "a socket", name);
}

}  // namespace name_taker

inline const std::array<NameTaker, 7> name_takers{{
    {"a directory", name_taker::directory, "is a directory; not written"},
    {"a FIFO", name_taker::fifo, "is a FIFO, not a regular file; not written"},
    {"a link to a file", name_taker::link_to_a_file, "is a symbolic link, which is never followed; not written"},
    {"a dangling link", name_taker::dangling_link, "is a symbolic link, which is never followed; not written"},
    {"a link to a directory", name_taker::link_to_a_directory,
     "is a symbolic link, which is never followed; not written"},
    {"a device", name_taker::device, "is a device, not a regular file; not written"},
    {"a socket", name_taker::socket, "is a socket, not a regular file; not written"},
}};

}  // namespace torveld::test
