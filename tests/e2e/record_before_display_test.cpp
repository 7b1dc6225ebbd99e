// A --record folder that cannot be used is refused before any display is
// opened: the window is never tried (no window flashes up and goes). The
// display server is a stand-in of the test's own, an X server's socket that
// only counts who connects, so that it shows whether the program reached for
// a display at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace torveld {
namespace {

// An X server's socket in the abstract namespace (where Xlib looks first on
// Linux) for display :number; it accepts connections and answers nothing.
struct StandInServer {
    int listener = -1;
    int number = 0;

    StandInServer() {
        for (number = 2000 + getpid() % 4000; number < 9000; ++number) {
            listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
            std::memcpy(address.sun_path + 1, name.data(), name.size());
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(listener, 8) == 0) return;
            ::close(listener);
            listener = -1;
        }
    }
    ~StandInServer() {
        if (listener >= 0) ::close(listener);
    }
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;
};

struct ProgramRun {
    int status = -1;  // -1: ended by the test
    bool connected = false;
    std::string errors;
};

// Runs the program with its standard error in a file and DISPLAY naming the
// stand-in, until it ends or, once something connected, at once (the rest
// would only be a wait for a server that never answers). At most 30 s.
ProgramRun run_with_stand_in(const StandInServer& server, const std::vector<std::string>& arguments,
                      const std::filesystem::path& errors) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (err < 0 || null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        // No terminal to fall back on either: the window is the only display.
        setsid();
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        setenv("DISPLAY", (":" + std::to_string(server.number)).c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(TORVELD_PROGRAM)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ProgramRun run;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < give_up) {
        pollfd p{server.listener, POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
            const int client = accept4(server.listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) ::close(client);
            run.connected = true;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (run.connected) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
    }
    if (run.status < 0 && !run.connected) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // A run that connects more than once (its own question to the server,
    // then the window library's) leaves connections queued once it is
    // killed: they are taken off here, so that the next run is not counted
    // as connected for what this one did.
    for (int client; (client = accept4(server.listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) ::close(client);
    std::ifstream in(errors);
    run.errors.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

struct BadFolderCase {
    const char* name;
    const char* display;  // the --display option, empty: none (the automatic choice)
};
void PrintTo(const BadFolderCase& c, std::ostream* os) { *os << c.name; }

class ABadRecordFolder : public ::testing::TestWithParam<BadFolderCase> {};

TEST_P(ABadRecordFolder, IsRefusedBeforeAnyDisplayIsTried) {
    const StandInServer server;
    ASSERT_GE(server.listener, 0) << "no display number free for the stand-in server";
    test::TempDir dir("torveld-record-first");
    std::vector<std::string> display;
    if (*GetParam().display != '\0') display.push_back(GetParam().display);

    // The stand-in is reached when the folder is good: the run reaches for
    // the window, so a run that does not, below, did not for the folder.
    std::vector<std::string> good = display;
    good.push_back("--record=" + (dir.path() / "good").string());
    const ProgramRun reaching = run_with_stand_in(server, good, dir.path() / "errors-good");
    ASSERT_TRUE(reaching.connected) << "the stand-in server was never tried (status " << reaching.status
                                    << "): " << reaching.errors;

    const std::filesystem::path file = dir.path() / "a-file";
    std::ofstream(file) << "the user's\n";
    std::vector<std::string> bad = display;
    bad.push_back("--record=" + (file / "pictures").string());
    const ProgramRun refused = run_with_stand_in(server, bad, dir.path() / "errors-bad");
    EXPECT_FALSE(refused.connected) << "the display was tried before the folder was refused";
    EXPECT_EQ(refused.status, 2) << refused.errors;
    EXPECT_NE(refused.errors.find("torveld: "), std::string::npos) << refused.errors;
    EXPECT_EQ(refused.errors.find("window"), std::string::npos) << refused.errors;
}

INSTANTIATE_TEST_SUITE_P(Displays, ABadRecordFolder,
                         ::testing::ValuesIn(std::vector<BadFolderCase>{{"automatic", ""},
                                                                        {"window", "--display=window"}}),
                         [](const ::testing::TestParamInfo<BadFolderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torveld
