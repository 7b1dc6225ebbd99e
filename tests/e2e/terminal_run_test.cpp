// The program itself on a pseudo-terminal of the test's own, as a user's
// terminal runs it: every byte it writes to the terminal is kept, so what a
// terminal of a given type or character set receives can be checked exactly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pc/charset/cp437.h"
#include "pty_child.h"
#include "temp_dir.h"

namespace torveld {
namespace {

struct TerminalOutput {
    int status = -1;  // the exit status, or -1 when the program did not end in time
    std::string written;
};

// Runs the show in a terminal of columns x rows with exactly the given
// environment, typing a key every 100 ms (unless told not to) until it ends
// (at most 60 s).
TerminalOutput run_on_terminal(const std::vector<std::string>& environment, bool type_keys = true, int columns = 80,
                               int rows = 25) {
    std::vector<char*> env;
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    char program[] = TORVELD_PROGRAM;
    char display[] = "--display=terminal";
    char* argv[] = {program, display, nullptr};
    const test::PtyChild child = test::spawn_on_pty(columns, rows, [&] {
        if (chdir(TORVELD_SCREENSHOT_DIR) != 0) return 126;
        execve(program, argv, env.data());
        return 127;
    });
    const int master = child.master;
    const pid_t pid = child.pid;
    TerminalOutput run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto next_key = std::chrono::steady_clock::now();
    bool ended = false;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            char bytes[4096];
            const ssize_t n = ::read(master, bytes, sizeof bytes);
            if (n > 0) run.written.append(bytes, static_cast<std::size_t>(n));
            // EIO: the program has closed its side of the terminal.
            if (n <= 0 && ended) break;
            if (n > 0) continue;
        }
        int status = 0;
        if (!ended && waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            continue;
        }
        if (ended) break;
        if (type_keys && std::chrono::steady_clock::now() >= next_key) {
            (void)!::write(master, "x", 1);
            next_key += std::chrono::milliseconds(100);
        }
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ::close(master);
    return run;
}

// The characters beyond ASCII that the bytes hold as well-formed UTF-8.
int utf8_characters(const std::string& bytes) {
    int count = 0;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size();) {
        const charset::Utf8Step step = charset::read_utf8({data + at, bytes.size() - at});
        if (step.length == 0) break;
        if (step.character && *step.character >= 0x80) ++count;
        at += step.length;
    }
    return count;
}

TEST(TerminalRun, ADumbTerminalGetsOnlyTheMessage) {
    // No keys: the terminal would echo them before the program looks at it.
    const TerminalOutput run = run_on_terminal({"TERM=dumb", "LC_ALL=C.UTF-8"}, false);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.written,
              "torveld: the terminal type 'dumb' cannot place the cursor; the show needs one that can (TERM=xterm, "
              "linux, ...), or --display=headless\r\n");
}

TEST(TerminalRun, ATerminalTooSmallGetsOnlyTheMessageAndStatus2) {
    for (const auto& [columns, rows] : {std::pair{79, 24}, std::pair{80, 23}}) {
        const TerminalOutput run = run_on_terminal({"TERM=xterm", "LC_ALL=C.UTF-8"}, false, columns, rows);
        EXPECT_EQ(run.status, 2) << columns << " x " << rows;
        EXPECT_EQ(run.written, "torveld: the terminal is " + std::to_string(columns) + " x " + std::to_string(rows) +
                                   "; the show needs at least 80 x 24 (columns x rows)\r\n");
    }
}

TEST(TerminalRun, WithoutATerminalOnlyTheMessageAndStatus2) {
    // A session of its own has no controlling terminal: /dev/tty opens none.
    // Left to choose, with no display server named either, the message says
    // that there is neither a window nor a terminal. A recording asked for
    // leaves no folder behind.
    const test::TempDir scratch;
    const std::filesystem::path record = scratch.path() / "new" / "record";
    const std::string record_option = "--record=" + record.string();
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::string message;
    };
    const std::string no_tty =
        "cannot open the terminal /dev/tty: No such device or address (--display=headless runs without one)\n";
    const Case cases[] = {
        {"the terminal asked for", {"--display=terminal"}, "torveld: " + no_tty},
        {"left to choose", {},
         "torveld: neither a window nor a terminal: no display server for a window (neither DISPLAY nor "
         "WAYLAND_DISPLAY is set); " + no_tty},
        {"the terminal asked for, recorded", {"--display=terminal", record_option}, "torveld: " + no_tty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int error_pipe[2];
        ASSERT_EQ(pipe2(error_pipe, O_CLOEXEC), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            if (setsid() < 0 || null < 0) _exit(126);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(error_pipe[1], STDERR_FILENO);
            char program[] = TORVELD_PROGRAM;
            std::vector<std::string> options = c.options;
            std::vector<char*> argv{program};
            for (std::string& option : options) argv.push_back(option.data());
            argv.push_back(nullptr);
            char term[] = "TERM=xterm";
            char locale[] = "LC_ALL=C.UTF-8";
            char* env[] = {term, locale, nullptr};
            execve(program, argv.data(), env);
            _exit(127);
        }
        ::close(error_pipe[1]);
        std::string written;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{error_pipe[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char bytes[512];
            const ssize_t n = ::read(error_pipe[0], bytes, sizeof bytes);
            if (n <= 0) break;
            written.append(bytes, static_cast<std::size_t>(n));
        }
        ::close(error_pipe[0]);
        int status = 0;
        bool ended = false;
        while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && std::chrono::steady_clock::now() < deadline) {
            poll(nullptr, 0, 10);
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the program did not end within 30 s; it wrote: " << written;
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_EQ(written, c.message);
        EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
    }
}

// A terminal that stops reading (its window frozen, a stalled connection)
// never stretches the show: with nothing read from the terminal, the keys
// typed still end every pause, and the show gets to its last screen, as the
// recording it makes tells. Once the terminal reads again, the show ends and
// gives the terminal back.
TEST(TerminalRun, ATerminalThatStopsReadingNeverStretchesTheShow) {
    const test::TempDir dir("torveld-stalled-terminal");
    const std::string record = (dir.path() / "record").string();
    const std::string record_option = "--record=" + record;
    const test::PtyChild child = test::spawn_on_pty(300, 100, [&] {
        if (chdir(TORVELD_SCREENSHOT_DIR) != 0) return 126;
        char program[] = TORVELD_PROGRAM;
        char display[] = "--display=terminal";
        char graphics[] = "--graphics=blocks";
        char* argv[] = {program, display, graphics, const_cast<char*>(record_option.c_str()), nullptr};
        char term[] = "TERM=xterm-256color";
        char colours[] = "COLORTERM=truecolor";
        char locale[] = "LC_ALL=C.UTF-8";
        char* env[] = {term, colours, locale, nullptr};
        execve(program, argv, env);
        return 127;
    });
    // Nothing is read: keys are typed until the show has drawn its last
    // screen (the recording's final.png), or for at most 30 s.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool reached_the_end = false;
    int status = 0;
    bool ended = false;
    while (!reached_the_end && std::chrono::steady_clock::now() < give_up) {
        (void)!::write(child.master, "x", 1);
        poll(nullptr, 0, 50);
        reached_the_end = std::filesystem::exists(record + "/final.png");
        if (!ended && waitpid(child.pid, &status, WNOHANG) == child.pid) ended = true;
    }
    int unread = 0;
    ioctl(child.master, FIONREAD, &unread);
    std::string recorded;
    if (std::filesystem::exists(record)) {
        for (const auto& entry : std::filesystem::directory_iterator(record)) recorded += entry.path().filename().string() + " ";
    }
    // Now the terminal reads, so that the show can end, whatever it did. No
    // more keys: the show needs none after its last screen, and a key typed
    // once the terminal is given back would be echoed.
    std::string written;
    // A show that stood still is not waited for again: it fails at once.
    const auto drain_by = std::chrono::steady_clock::now() + std::chrono::seconds(reached_the_end ? 30 : 1);
    while (std::chrono::steady_clock::now() < drain_by) {
        pollfd p{child.master, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            char bytes[65536];
            const ssize_t n = ::read(child.master, bytes, sizeof bytes);
            if (n > 0) {
                written.append(bytes, static_cast<std::size_t>(n));
                continue;
            }
            if (ended) break;
        }
        if (!ended && waitpid(child.pid, &status, WNOHANG) == child.pid) ended = true;
        if (ended && poll(&p, 1, 0) == 0) break;
    }
    if (!ended) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &status, 0);
    }
    ::close(child.master);
    EXPECT_TRUE(reached_the_end) << "the show stood still while the terminal read nothing (" << unread
                                 << " bytes unread; recorded: " << recorded << ")";
    ASSERT_TRUE(ended) << "the show did not end once the terminal read again";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(written.ends_with("\x1b[?1049l"))
        << testing::PrintToString(written.substr(written.size() - std::min<std::size_t>(written.size(), 80)));
}

TEST(TerminalRun, AUtf8TerminalGetsUtf8) {
    const TerminalOutput run = run_on_terminal({"TERM=xterm", "LC_ALL=C.UTF-8"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.written.find("\xE2\x96\x92"), std::string::npos);  // ▒ on the notice page
    // The map's half blocks: each half one of the sixteen colours, so many
    // cells are one colour and go as blanks; some 900 characters remain.
    EXPECT_GT(utf8_characters(run.written), 500);
}

// Whether the system has the locale installed.
bool locale_installed(const std::string& name) {
    const locale_t locale = newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return false;
    freelocale(locale);
    return true;
}

// An ISO-8859-1 locale: the system's, or made for the test by localedef in a
// folder of its own (LOCPATH) where the system has none.
TEST(TerminalRun, ALatin1TerminalGetsNoUtf8) {
    const std::string name = "en_US.ISO-8859-1";
    std::vector<std::string> environment{"TERM=xterm", "LC_ALL=" + name};
    test::TempDir locales("torveld-locales");
    if (!locale_installed(name)) {
        const std::string made = "localedef -i en_US -f ISO-8859-1 '" + (locales.path() / name).string() + "' 2>&1";
        ASSERT_EQ(std::system(made.c_str()), 0) << "localedef could not make " << name << " (package locales)";
        environment.push_back("LOCPATH=" + locales.path().string());
        // glibc's newlocale keeps a copy of LOCPATH for the rest of the run,
        // which the leak checker of the sanitizer build would count.
        environment.push_back("LSAN_OPTIONS=suppressions=" TORVELD_TEST_DATA "/locpath.supp");
    }
    const TerminalOutput run = run_on_terminal(environment);
    EXPECT_EQ(run.status, 0) << run.written.substr(run.written.size() - std::min<std::size_t>(run.written.size(), 3000));
    EXPECT_EQ(utf8_characters(run.written), 0);
    EXPECT_NE(run.written.find("Iron Meridian"), std::string::npos);
    // The shaded blocks of the notice page as what Latin-1 has.
    EXPECT_NE(run.written.find("#"), std::string::npos);
    // The show prints no letter that Latin-1 has beyond ASCII, so every byte
    // is ASCII: the half blocks, which Latin-1 lacks, are coloured blanks.
    EXPECT_TRUE(std::all_of(run.written.begin(), run.written.end(), [](char c) { return (c & 0x80) == 0; }));
}

// Locales that are not installed, named with a set that does not write
// ASCII as ASCII (a byte-order mark, EBCDIC, shift sequences) or in which
// the show's characters beyond ASCII are two columns wide: the terminal gets
// plain ASCII, its text in the places it has on the PC.
class TerminalRunInAnOddSet : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalRunInAnOddSet, GetsPlainAscii) {
    const TerminalOutput run = run_on_terminal({"TERM=xterm", std::string("LC_ALL=") + GetParam()});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.written.find("Iron Meridian"), std::string::npos);
    const auto odd = std::find_if(run.written.begin(), run.written.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || byte == 0x00 || byte == 0x0E || byte == 0x0F;
    });
    EXPECT_EQ(odd, run.written.end()) << "byte " << int{static_cast<unsigned char>(*odd)} << " at "
                                      << (odd - run.written.begin());
}

INSTANTIATE_TEST_SUITE_P(Locales, TerminalRunInAnOddSet,
                         ::testing::Values("xx_YY.UTF-16", "xx_YY.IBM037", "xx_YY.ISO-2022-KR", "xx_YY.GB18030"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

// The parameters of every SGR sequence in the bytes.
std::vector<int> sgr_parameters(const std::string& bytes) {
    std::vector<int> parameters;
    const std::regex sgr("\x1b\\[([0-9;]*)m");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), sgr); it != std::sregex_iterator(); ++it) {
        std::stringstream list((*it)[1].str());
        for (std::string p; std::getline(list, p, ';');) parameters.push_back(p.empty() ? 0 : std::stoi(p));
    }
    return parameters;
}

TEST(TerminalRun, TheLinuxConsoleGetsItsOwnColours) {
    const TerminalOutput run = run_on_terminal({"TERM=linux", "COLORTERM=truecolor", "LC_ALL=C.UTF-8"});
    EXPECT_EQ(run.status, 0);
    const std::vector<int> parameters = sgr_parameters(run.written);
    ASSERT_FALSE(parameters.empty());
    for (const int p : parameters) {
        const bool allowed = p == 0 || (p >= 30 && p <= 37) || (p >= 40 && p <= 47) || (p >= 90 && p <= 97);
        EXPECT_TRUE(allowed) << "SGR parameter " << p;
    }
    // The notice page's blinking words are blinked by the show, never by
    // SGR 5, which the console would show as a bright background.
    EXPECT_EQ(std::find(parameters.begin(), parameters.end(), 5), parameters.end());
}

}  // namespace
}  // namespace torveld
