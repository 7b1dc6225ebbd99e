// A check run in a child process, for failures the test process itself must
// not meet: an unprivileged user, a small file table, a file-size limit, an
// address space with little room left.
#pragma once

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>

namespace torveld::test {

// Runs check in a child process and gives its exit status, or 128 + N when a
// signal N ended it (a crash is a result, never a reason to skip). When this
// process is root and unprivileged is asked for, the child first becomes
// nobody, since root is never refused access. Gives nullopt only when there
// is no child to run the check: it cannot be made, or cannot drop its
// privileges.
inline std::optional<int> in_child(const std::function<int()>& check, bool unprivileged) {
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        if (unprivileged && ::geteuid() == 0) {
            constexpr gid_t nobody_group = 65534;
            constexpr uid_t nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody_group) != 0 || ::setuid(nobody) != 0) ::_exit(250);
        }
        int status = 251;
        try {
            status = check();
        } catch (...) {
        }
        ::_exit(status);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return std::nullopt;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    if (WEXITSTATUS(status) == 250) return std::nullopt;
    return WEXITSTATUS(status);
}

// Limits this process's address space to what it maps now and room_bytes
// more, so that a larger allocation fails as when memory runs out. For a
// child only; false when the limit cannot be set. (Not under
// AddressSanitizer, whose allocator stops the program instead.)
inline bool limit_address_space_to_more(unsigned long room_bytes) {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return false;
    unsigned long pages = 0;
    const bool read = std::fscanf(statm, "%lu", &pages) == 1;
    std::fclose(statm);
    if (!read) return false;
    const auto mapped = pages * static_cast<unsigned long>(::sysconf(_SC_PAGESIZE));
    const rlimit limit{mapped + room_bytes, mapped + room_bytes};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace torveld::test
