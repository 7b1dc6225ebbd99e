// torveld_terminal_start: how long the terminal show takes from its start to
// its whole first page, on a terminal that never answers the show's
// questions, beside the same start on a terminal that answers them at once
// and the bare start of the program (its --version), each sample of the
// three taken in turn so that all see the same load. A measurement, not a
// test: it prints figures and fails only when it cannot measure.
//
// Usage: torveld_terminal_start [--torveld=PATH] [--runs=N]
//   --torveld=PATH  the program (default: torveld beside this one)
//   --runs=N        samples of each kind (default 40)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pty_child.h"

namespace {

// The last bytes of a screen update of the terminal back end, and the
// question it asks last.
constexpr std::string_view update_end = "\x1b[?2026l";
constexpr std::string_view device_attributes_question = "\x1b[c";
// A VT220's answer: no pictures, nothing more to ask.
constexpr std::string_view device_attributes_answer = "\x1b[?62;1;2;6;9;15;22c";

std::int64_t monotonic_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

enum class Kind { silent, answering, bare };

// Reads what the terminal has for up to timeout_ms; false once it is closed.
bool read_some(int master, std::string& into, int timeout_ms) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return true;
    char bytes[65536];
    const ssize_t n = ::read(master, bytes, sizeof bytes);
    if (n <= 0) return false;
    into.append(bytes, static_cast<std::size_t>(n));
    return true;
}

// Microseconds from the fork to the end of the first page's update.
double time_to_first_page(const std::string& torveld, bool answer) {
    const std::int64_t forked_ns = monotonic_ns();
    const torveld::test::PtyChild child = torveld::test::spawn_on_pty(80, 25, [&]() -> int {
        setenv("TERM", "xterm-256color", 1);
        unsetenv("TMUX");
        unsetenv("STY");
        execl(torveld.c_str(), torveld.c_str(), "--display=terminal", static_cast<char*>(nullptr));
        return 127;
    });
    std::string seen;
    bool answered = false;
    std::int64_t page_ns = 0;
    const std::int64_t give_up_ns = forked_ns + 10'000'000'000;
    while (page_ns == 0 && monotonic_ns() < give_up_ns) {
        if (!read_some(child.master, seen, 100)) break;
        if (answer && !answered && seen.find(device_attributes_question) != std::string::npos) {
            answered = true;
            if (::write(child.master, device_attributes_answer.data(), device_attributes_answer.size()) < 0) break;
        }
        const std::size_t page = seen.find("SHAREWARE");
        if (page != std::string::npos && seen.find(update_end, page) != std::string::npos) page_ns = monotonic_ns();
    }
    kill(child.pid, SIGTERM);
    while (read_some(child.master, seen, 100)) {
    }
    waitpid(child.pid, nullptr, 0);
    ::close(child.master);
    if (page_ns == 0) throw std::runtime_error("the terminal show drew no notice page in 10 s");
    return static_cast<double>(page_ns - forked_ns) / 1000.0;
}

// Microseconds from the fork of `torveld --version` to its end.
double time_bare_start(const std::string& torveld) {
    const std::int64_t forked_ns = monotonic_ns();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, STDOUT_FILENO);
        execl(torveld.c_str(), torveld.c_str(), "--version", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("torveld --version failed");
    return static_cast<double>(monotonic_ns() - forked_ns) / 1000.0;
}

double percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[rank];
}

void print_line(const char* what, const std::vector<double>& us) {
    std::printf("  %-38s p50 %7.3f ms   p99 %7.3f ms   (n=%zu)\n", what, percentile(us, 0.5) / 1000.0,
                percentile(us, 0.99) / 1000.0, us.size());
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        std::string torveld = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "torveld").string();
        int runs = 40;
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            if (a.starts_with("--torveld=")) {
                torveld = std::filesystem::absolute(a.substr(10)).string();
            } else if (a.starts_with("--runs=")) {
                runs = std::max(1, std::stoi(a.substr(7)));
            } else {
                throw std::invalid_argument("unknown argument '" + a + "' (see the top of terminal_start_main.cpp)");
            }
        }
        std::vector<double> silent;
        std::vector<double> answering;
        std::vector<double> bare;
        for (int i = 0; i < runs; ++i) {
            silent.push_back(time_to_first_page(torveld, false));
            answering.push_back(time_to_first_page(torveld, true));
            bare.push_back(time_bare_start(torveld));
        }
        std::printf("terminal start: the fork of 'torveld --display=terminal' on an 80 x 25 pseudo-terminal to\n"
                    "the end of its first page's update on the master side\n");
        print_line("a terminal that never answers", silent);
        print_line("a terminal that answers at once", answering);
        print_line("the program's bare start (--version)", bare);
        const double ratio = percentile(silent, 0.5) / percentile(answering, 0.5);
        std::printf("  silent / answering at p50: %.2f x (target: the first page waits for no answer, at most\n"
                    "  10 ms with a silent terminal)\n",
                    ratio);
        std::printf("  silent / bare start at p50: %.2f x\n", percentile(silent, 0.5) / percentile(bare, 0.5));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "torveld_terminal_start: %s\n", e.what());
        return 1;
    }
}
