// A check run in a child process, for failures the test process itself must
// not meet: an unprivileged user, a small file table, a file-size limit.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace torveld::test
