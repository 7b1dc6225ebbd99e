// Runs a program on a pseudo-terminal of its own, as a user's terminal runs
// it, for the scripts that test the show in a terminal without tmux: the
// out-of-memory sweeps, and a report that goes to a closed pipe. The terminal
// does not echo; a key ('x') is typed every few milliseconds until the program
// ends, so that every pause and the failure's prompt end at once.
//
// Usage: run_on_terminal [OPTION...] -- PROGRAM [ARGUMENT...]
//   --size=COLUMNSxROWS   the terminal's size (80x25)
//   --keys-every-ms=N     the time between two keys (10); 0 types none
//   --keys-when-waiting   a key each time the program sleeps in a wait for
//                         input (poll, select, a read), looked at every
//                         millisecond, instead of keys on a clock
//   --answers=KIND        answer the terminal's capability questions as a
//                         terminal of that kind does: none (the default: a
//                         terminal that answers nothing), text (device
//                         attributes without pictures), sixel (a VT340-like
//                         xterm) or kitty
//   --timeout-s=N         how long the program may run (60)
//   --env=NAME=VALUE      set in the program's environment only (repeatable)
//   --screen=FILE         everything the program wrote to the terminal
//   --stdout=FILE         standard output to FILE instead of the terminal;
//                         --stdout=closed-pipe: into a pipe no one reads
//   --stderr=FILE         standard error to FILE instead of the terminal
//
// Prints one line, how the program ended: "exit N", "signal N" or "timeout"
// (then killed). Exits 0 when it could run the program, 2 when it could not.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "pty_child.h"
#include "terminal_answers.h"

namespace {

struct Settings {
    int columns = 80;
    int rows = 25;
    int keys_every_ms = 10;
    bool keys_when_waiting = false;
    torveld::test::AnswerKind answers = torveld::test::AnswerKind::none;
    int timeout_s = 60;
    std::vector<std::string> environment;
    std::string screen_file;
    std::string stdout_file;
    std::string stderr_file;
    std::vector<std::string> command;
};

std::optional<std::string> value_of(const std::string& arg, const std::string& name) {
    const std::string prefix = "--" + name + "=";
    if (!arg.starts_with(prefix)) return std::nullopt;
    return arg.substr(prefix.size());
}

std::optional<Settings> parse(int argc, char** argv) {
    Settings s;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (auto v = value_of(arg, "size")) {
            if (std::sscanf(v->c_str(), "%dx%d", &s.columns, &s.rows) != 2) return std::nullopt;
        } else if (auto v = value_of(arg, "keys-every-ms")) {
            s.keys_every_ms = std::atoi(v->c_str());
        } else if (arg == "--keys-when-waiting") {
            s.keys_when_waiting = true;
        } else if (auto v = value_of(arg, "answers")) {
            const auto kind = torveld::test::answer_kind_named(*v);
            if (!kind) return std::nullopt;
            s.answers = *kind;
        } else if (auto v = value_of(arg, "timeout-s")) {
            s.timeout_s = std::atoi(v->c_str());
        } else if (auto v = value_of(arg, "env")) {
            s.environment.push_back(*v);
        } else if (auto v = value_of(arg, "screen")) {
            s.screen_file = *v;
        } else if (auto v = value_of(arg, "stdout")) {
            s.stdout_file = *v;
        } else if (auto v = value_of(arg, "stderr")) {
            s.stderr_file = *v;
        } else {
            return std::nullopt;
        }
    }
    for (++i; i < argc; ++i) s.command.emplace_back(argv[i]);
    if (s.command.empty()) return std::nullopt;
    return s;
}

// Puts descriptor fd onto the file, or onto a pipe whose reader is gone.
bool redirect(int fd, const std::string& file) {
    if (file.empty()) return true;
    int target = -1;
    if (file == "closed-pipe") {
        int ends[2];
        if (::pipe(ends) != 0) return false;
        ::close(ends[0]);
        target = ends[1];
    } else {
        target = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    if (target < 0 || ::dup2(target, fd) < 0) return false;
    ::close(target);
    return true;
}

// In the child: the terminal without echo, the descriptors as asked, the
// environment, then the program.
int start_program(const Settings& s) {
    termios mode{};
    if (::tcgetattr(STDIN_FILENO, &mode) == 0) {
        mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    }
    if (!redirect(STDOUT_FILENO, s.stdout_file) || !redirect(STDERR_FILENO, s.stderr_file)) return 125;
    for (const std::string& e : s.environment) {
        const std::size_t equals = e.find('=');
        if (equals == std::string::npos) return 125;
        ::setenv(e.substr(0, equals).c_str(), e.substr(equals + 1).c_str(), 1);
    }
    std::vector<char*> argv;
    for (const std::string& a : s.command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    return 127;
}

// Whether the program sleeps in a wait for input, from the kernel function it
// sleeps in (/proc/PID/wchan: "0" while it runs). A program that sleeps
// there with its input queue empty waits for a key, or for the end of a
// pause that a key also ends.
bool waits_for_input(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    if (!std::getline(file, where)) return false;
    return where.find("poll") != std::string::npos || where.find("select") != std::string::npos ||
           where == "wait_woken" || where == "n_tty_read";
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Settings> settings = parse(argc, argv);
    if (!settings) {
        std::cerr << "usage: run_on_terminal [--size=CxR] [--keys-every-ms=N] [--timeout-s=N] [--env=N=V]... "
                     "[--keys-when-waiting] [--answers=none|text|sixel|kitty] [--screen=FILE] [--stdout=FILE|closed-pipe] [--stderr=FILE] -- PROGRAM [ARG...]\n";
        return 2;
    }
    const Settings& s = *settings;
    torveld::test::PtyChild child;
    try {
        child = torveld::test::spawn_on_pty(s.columns, s.rows, [&] { return start_program(s); });
    } catch (const std::exception& e) {
        std::cerr << "run_on_terminal: " << e.what() << '\n';
        return 2;
    }

    std::string screen;
    torveld::test::TerminalAnswers answers(s.answers);
    // Keys may not block the runner while the program reads none.
    ::fcntl(child.master, F_SETFL, ::fcntl(child.master, F_GETFL) | O_NONBLOCK);
    // How long to wait for output before looking at the program again: 5 ms
    // with keys on a clock; with keys for each wait, 50 us after a key,
    // doubled each time up to 1 ms, since a program that takes a key mostly
    // waits again within a fraction of a millisecond.
    const auto poll_longest = std::chrono::microseconds(s.keys_when_waiting ? 1000 : 5000);
    const auto poll_after_key = std::chrono::microseconds(50);
    auto poll_next = poll_longest;
    // A key typed reaches the program a moment after it is written, and the
    // program may still be seen waiting meanwhile; and a program may drop
    // keys for a while (a prompt's delay). The next key comes as soon as the
    // program drew something since the last and waits again, else after
    // key_gap: one key a wait, and no storm of keys into a wait that drops
    // them.
    const auto key_gap = std::chrono::milliseconds(1);
    bool drew_since_key = true;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(s.timeout_s);
    auto next_key = start;
    std::optional<int> status;
    // Straight after output, what is still to come is only looked for, not
    // waited for: a program that wrote and went back to its wait gets its key
    // at once.
    bool look_only = false;
    for (;;) {
        pollfd p{child.master, POLLIN, 0};
        const auto wait = look_only ? std::chrono::microseconds(0) : poll_next;
        const timespec wait_time{0, static_cast<long>(std::chrono::nanoseconds(wait).count())};
        const int ready = ::ppoll(&p, 1, &wait_time, nullptr);
        if (!look_only) poll_next = std::min<std::chrono::microseconds>(poll_longest, poll_next * 2);
        look_only = false;
        if (ready > 0) {
            char bytes[65536];
            const ssize_t n = ::read(child.master, bytes, sizeof bytes);
            if (n > 0) {
                screen.append(bytes, static_cast<std::size_t>(n));
                drew_since_key = true;
                const std::string reply = answers.take_output(std::string_view(bytes, static_cast<std::size_t>(n)));
                if (!reply.empty()) (void)!::write(child.master, reply.data(), reply.size());
                look_only = true;
                continue;
            }
            if (n < 0 && errno == EAGAIN) continue;
            // EIO: every descriptor of the terminal's other side is closed.
            if (status) break;
        }
        if (!status) {
            int raw = 0;
            if (::waitpid(child.pid, &raw, WNOHANG) == child.pid) {
                status = raw;
                continue;  // what it wrote last is still to be read
            }
        } else {
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        if (s.keys_when_waiting) {
            if ((drew_since_key || now >= next_key) && waits_for_input(child.pid)) {
                (void)!::write(child.master, "x", 1);
                next_key = now + key_gap;
                drew_since_key = false;
                poll_next = poll_after_key;
            }
        } else if (s.keys_every_ms > 0 && now >= next_key) {
            (void)!::write(child.master, "x", 1);
            next_key = now + std::chrono::milliseconds(s.keys_every_ms);
        }
    }
    if (!status) {
        ::kill(child.pid, SIGKILL);
        ::waitpid(child.pid, nullptr, 0);
    }
    ::close(child.master);
    if (!s.screen_file.empty()) std::ofstream(s.screen_file, std::ios::binary) << screen;

    if (!status) {
        std::cout << "timeout\n";
    } else if (WIFEXITED(*status)) {
        std::cout << "exit " << WEXITSTATUS(*status) << '\n';
    } else {
        std::cout << "signal " << WTERMSIG(*status) << '\n';
    }
    return 0;
}
