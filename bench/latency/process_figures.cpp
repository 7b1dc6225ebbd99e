#include "process_figures.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "host/retry_interrupted.h"
#include "pty_session.h"
#include "temp_dir.h"
#include "time_base.h"

namespace torveld::latency {

namespace {

// The last bytes of a screen update of the terminal back end.
constexpr std::string_view update_end = "\x1b[?2026l";

std::filesystem::path folder_of(const std::string& program) {
    return std::filesystem::absolute(program).parent_path();
}

[[noreturn]] void exec_in_folder(const std::string& torveld, const std::vector<std::string>& arguments) {
    if (chdir(folder_of(torveld).c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(torveld.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(torveld.c_str(), argv.data());
    _exit(127);
}

// Starts torveld in its folder with standard input and output on /dev/null.
pid_t spawn_headless(const std::string& torveld, const std::vector<std::string>& arguments) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        exec_in_folder(torveld, arguments);
    }
    return pid;
}

int status_of(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return -1;
}

std::string absolute(const std::string& program) { return std::filesystem::absolute(program).string(); }

// The number after `field` in a /proc status text, or 0.
long status_field(const std::string& status, std::string_view field) {
    const std::size_t at = status.find(field);
    return at == std::string::npos ? 0 : std::strtol(status.c_str() + at + field.size(), nullptr, 10);
}

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The display and sound libraries among the files a process maps.
std::string display_libraries(const std::string& maps) {
    constexpr std::array<std::string_view, 7> names{"libSDL2",    "libX11", "libxcb",        "libwayland",
                                                    "libpulse", "libasound", "torveld-window"};
    std::set<std::string> found;
    std::istringstream lines(maps);
    for (std::string line; std::getline(lines, line);) {
        const std::string file = line.substr(line.rfind('/') == std::string::npos ? line.size() : line.rfind('/') + 1);
        for (const std::string_view name : names) {
            if (file.starts_with(name)) found.insert(file);
        }
    }
    std::string list;
    for (const std::string& file : found) list += (list.empty() ? "" : " ") + file;
    return list;
}

// `later` joined into `into`: the larger peak, the most threads, every
// library seen.
void merge(ProcessSample& into, const ProcessSample& later) {
    into.vm_hwm_kib = std::max(into.vm_hwm_kib, later.vm_hwm_kib);
    into.threads = std::max(into.threads, later.threads);
    for (std::istringstream names(later.display_libraries); names;) {
        std::string name;
        names >> name;
        if (!name.empty() && into.display_libraries.find(name) == std::string::npos) {
            into.display_libraries += (into.display_libraries.empty() ? "" : " ") + name;
        }
    }
}

PtyChild spawn_terminal_show(const std::string& torveld) {
    return spawn_on_pty(80, 25, [&]() -> int {
        setenv("TERM", "xterm-256color", 1);
        exec_in_folder(torveld, {"--display=terminal"});
    });
}

// Reads what has arrived on the master; false once the terminal is closed.
bool read_some(int master, std::string& into, int timeout_ms) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return true;
    char bytes[65536];
    const ssize_t n = host::retry_interrupted([&] { return ::read(master, bytes, sizeof bytes); });
    if (n <= 0) return false;
    into.append(bytes, static_cast<std::size_t>(n));
    return true;
}

// The floor of a start: a bare program started the same way, /bin/echo
// writing one line, from fork to its byte on the master side.
double time_bare_start() {
    const std::int64_t forked_ns = monotonic_ns();
    const PtyChild child = spawn_on_pty(80, 25, []() -> int {
        execl("/bin/echo", "echo", "x", static_cast<char*>(nullptr));
        _exit(127);
    });
    std::string seen;
    std::int64_t first_ns = 0;
    const std::int64_t give_up_ns = forked_ns + 10'000'000'000;
    while (first_ns == 0 && monotonic_ns() < give_up_ns) {
        if (!read_some(child.master, seen, 100)) break;
        if (!seen.empty()) first_ns = monotonic_ns();
    }
    int status = 0;
    waitpid(child.pid, &status, 0);
    ::close(child.master);
    if (first_ns == 0) throw std::runtime_error("/bin/echo wrote nothing on its terminal in 10 s");
    return static_cast<double>(first_ns - forked_ns) / 1000.0;
}

}  // namespace

ProcessSample sample_process(pid_t pid, const std::string& program) {
    const std::string proc = "/proc/" + std::to_string(pid);
    // Between fork and exec the child is still this harness, with its own
    // libraries.
    std::error_code error;
    if (std::filesystem::read_symlink(proc + "/exe", error) != std::filesystem::weakly_canonical(program, error)) return {};
    const std::string status = read_text(proc + "/status");
    return {status_field(status, "VmHWM:"), static_cast<int>(status_field(status, "Threads:")),
            display_libraries(read_text(proc + "/maps"))};
}

StartFigures time_terminal_start(const std::string& program, int runs) {
    const std::string torveld = absolute(program);
    StartFigures figures;
    for (int i = 0; i < runs; ++i) {
        const std::int64_t forked_ns = monotonic_ns();
        const PtyChild child = spawn_terminal_show(torveld);
        std::string seen;
        std::int64_t first_ns = 0;
        std::int64_t page_ns = 0;
        const std::int64_t give_up_ns = forked_ns + 10'000'000'000;
        while (page_ns == 0 && monotonic_ns() < give_up_ns) {
            if (!read_some(child.master, seen, 100)) break;
            if (first_ns == 0 && !seen.empty()) first_ns = monotonic_ns();
            if (seen.find(update_end) != std::string::npos) page_ns = monotonic_ns();
        }
        kill(child.pid, SIGTERM);
        while (read_some(child.master, seen, 100)) {
        }
        int status = 0;
        waitpid(child.pid, &status, 0);
        ::close(child.master);
        if (page_ns == 0) throw std::runtime_error("the terminal show drew no page in 10 s");
        if (seen.find("SHAREWARE") == std::string::npos) throw std::runtime_error("the first page is not the notice");
        figures.first_byte_us.push_back(static_cast<double>(first_ns - forked_ns) / 1000.0);
        figures.page_us.push_back(static_cast<double>(page_ns - forked_ns) / 1000.0);
        // Between two of the show's starts, so that a busy moment weighs on
        // both alike.
        figures.floor_us.push_back(time_bare_start());
    }
    return figures;
}

std::vector<double> time_headless_first_picture(const std::string& program, int runs) {
    const std::string torveld = absolute(program);
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        const test::TempDir record_dir("torveld-latency");
        const std::filesystem::path& dir = record_dir.path();
        const int watch = inotify_init1(IN_CLOEXEC);
        // A picture is written into a temporary and renamed into place: it
        // is there when it is moved to its name.
        inotify_add_watch(watch, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
        const std::int64_t forked_ns = monotonic_ns();
        const pid_t pid = spawn_headless(torveld, {"--display=headless", "--record=" + dir.string()});
        std::int64_t picture_ns = 0;
        alignas(inotify_event) char events[4096];
        while (picture_ns == 0) {
            pollfd p{watch, POLLIN, 0};
            if (::poll(&p, 1, 10'000) <= 0) break;
            const ssize_t n = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(events + at);
                if (e->len > 0 && std::string_view(e->name).ends_with(".png")) picture_ns = monotonic_ns();
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ::close(watch);
        if (picture_ns == 0) throw std::runtime_error("the headless show wrote no picture");
        samples.push_back(static_cast<double>(picture_ns - forked_ns) / 1000.0);
    }
    return samples;
}

ShowRun run_headless_show(const std::string& program, const std::vector<std::string>& arguments) {
    const std::string torveld = absolute(program);
    std::vector<std::string> all{"--display=headless"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const std::int64_t forked_ns = monotonic_ns();
    const pid_t pid = spawn_headless(torveld, all);
    int status = 0;
    rusage usage{};
    ProcessSample seen;
    // Sampled as often as it can be: the whole show takes milliseconds.
    while (wait4(pid, &status, WNOHANG, &usage) == 0) merge(seen, sample_process(pid, torveld));
    return {status_of(status), usage.ru_maxrss, static_cast<double>(monotonic_ns() - forked_ns) / 1000.0, seen};
}

ShowRun run_window_wait(const std::string& program, const std::string& display, int wait_ms) {
    const std::string torveld = absolute(program);
    const std::int64_t forked_ns = monotonic_ns();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        exec_in_folder(torveld, {"--display=window"});
    }
    ProcessSample seen;
    const std::int64_t end_ns = forked_ns + std::int64_t{wait_ms} * 1'000'000;
    int status = 0;
    rusage usage{};
    while (monotonic_ns() < end_ns && wait4(pid, &status, WNOHANG, &usage) == 0) {
        merge(seen, sample_process(pid, torveld));
        ::usleep(20'000);
    }
    kill(pid, SIGTERM);
    wait4(pid, &status, 0, &usage);
    return {status_of(status), usage.ru_maxrss, static_cast<double>(monotonic_ns() - forked_ns) / 1000.0, seen};
}

ShowRun run_terminal_show(const std::string& program) {
    const std::string torveld = absolute(program);
    const std::int64_t forked_ns = monotonic_ns();
    const PtyChild child = spawn_terminal_show(torveld);
    std::string seen;
    const std::int64_t give_up_ns = forked_ns + 30'000'000'000;
    int status = 0;
    rusage usage{};
    bool page = false;
    ProcessSample sampled;
    for (;;) {
        merge(sampled, sample_process(child.pid, torveld));
        if (!read_some(child.master, seen, 20)) break;
        if (seen.size() > 1'000'000) seen.erase(0, seen.size() - 64);
        page = page || seen.find(update_end) != std::string::npos;
        if (page) {
            const char key = 'x';
            [[maybe_unused]] const ssize_t n = ::write(child.master, &key, 1);
        }
        if (monotonic_ns() > give_up_ns) kill(child.pid, SIGKILL);
    }
    wait4(child.pid, &status, 0, &usage);
    ::close(child.master);
    return {status_of(status), usage.ru_maxrss, static_cast<double>(monotonic_ns() - forked_ns) / 1000.0, sampled};
}

}  // namespace torveld::latency
