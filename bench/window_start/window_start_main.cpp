// The time from starting a program to its first drawing on the X server, for
// the window's start beside a bare X client's: the programs given are started
// in turns, RUNS times each, on the X server DISPLAY names, and for each run
// the time from fork to the first drawing request the server takes from a
// client that connected since (a core drawing request, CopyArea to
// ImageText16, or MIT-SHM's ShmPutImage), as the RECORD extension reports it
// to this program, is taken. Each program is ended (SIGTERM) once it has
// drawn. Prints each program's median and range, and each one's median as a
// ratio of the last program's. A command that begins with the word @N is
// timed to its Nth drawing request instead (a program that puts a blank
// picture before its first page: @2 for the page).
//
//   torveld_window_start RUNS [@N] COMMAND... [-- [@N] COMMAND...]...
//
// Run it on a private X server with no other client (bench/window_start.sh).
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Watch {
    int wanted = 1;  // the drawing request timed: the first, or the Nth
    int seen = 0;
    bool drawn = false;
    double drawn_ms = 0;
};

void on_intercept(XPointer closure, XRecordInterceptData* data) {
    auto* watch = reinterpret_cast<Watch*>(closure);
    if (data->category == XRecordFromClient && !watch->drawn && ++watch->seen >= watch->wanted) {
        watch->drawn = true;
        watch->drawn_ms = now_ms();
    }
    XRecordFreeData(data);
}

// Runs `command` once: milliseconds from fork to its first drawing, or a
// negative number when it drew nothing within 10 s.
double one_run(Display* data, const std::vector<char*>& command, int wanted, Watch& watch) {
    watch = {};
    watch.wanted = wanted;
    const double started = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execvp(command[0], command.data());
        _exit(127);
    }
    while (!watch.drawn && now_ms() - started < 10000) {
        XRecordProcessReplies(data);
        if (watch.drawn) break;
        pollfd ready{ConnectionNumber(data), POLLIN, 0};
        poll(&ready, 1, 5);
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    // Whatever it sent while it ended is not the next run's.
    XRecordProcessReplies(data);
    return watch.drawn ? watch.drawn_ms - started : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: torveld_window_start RUNS COMMAND... [-- COMMAND...]...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<std::vector<char*>> commands(1);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            commands.emplace_back();
            continue;
        }
        commands.back().push_back(argv[i]);
    }
    std::vector<int> wanted;
    for (auto& c : commands) {
        wanted.push_back(1);
        if (!c.empty() && c[0][0] == '@') {
            wanted.back() = std::max(1, std::atoi(c[0] + 1));
            c.erase(c.begin());
        }
        if (c.empty()) {
            std::fprintf(stderr, "torveld_window_start: a command is empty\n");
            return 2;
        }
        c.push_back(nullptr);
    }
    Display* control = XOpenDisplay(nullptr);
    Display* data = XOpenDisplay(nullptr);
    int major = 0, minor = 0;
    if (control == nullptr || data == nullptr || !XRecordQueryVersion(control, &major, &minor)) {
        std::fprintf(stderr, "torveld_window_start: no X server with the RECORD extension\n");
        return 2;
    }
    XRecordRange* core = XRecordAllocRange();
    core->core_requests.first = X_CopyArea;
    core->core_requests.last = X_ImageText16;
    XRecordRange* shm = XRecordAllocRange();
    int shm_opcode = 0, event = 0, error = 0;
    XRecordRange* ranges[2] = {core, shm};
    int range_count = 1;
    if (XQueryExtension(control, "MIT-SHM", &shm_opcode, &event, &error)) {
        shm->ext_requests.ext_major.first = shm->ext_requests.ext_major.last = static_cast<unsigned char>(shm_opcode);
        shm->ext_requests.ext_minor.first = shm->ext_requests.ext_minor.last = 3;  // ShmPutImage
        range_count = 2;
    }
    XRecordClientSpec clients = XRecordFutureClients;
    const XRecordContext context = XRecordCreateContext(control, 0, &clients, 1, ranges, range_count);
    XSync(control, False);
    Watch watch;
    if (!XRecordEnableContextAsync(data, context, on_intercept, reinterpret_cast<XPointer>(&watch))) {
        std::fprintf(stderr, "torveld_window_start: cannot record\n");
        return 2;
    }
    std::vector<std::vector<double>> times(commands.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t k = 0; k < commands.size(); ++k) {
            // The order turns every run.
            const std::size_t c = run % 2 == 0 ? k : commands.size() - 1 - k;
            const double ms = one_run(data, commands[c], wanted[c], watch);
            if (ms < 0) {
                std::fprintf(stderr, "torveld_window_start: %s drew nothing within 10 s\n", commands[c][0]);
                return 1;
            }
            times[c].push_back(ms);
            usleep(50000);
        }
    }
    std::vector<double> medians;
    for (auto& t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[t.size() / 2]);
    }
    for (std::size_t c = 0; c < commands.size(); ++c) {
        std::string name;
        for (char* const* a = commands[c].data(); *a != nullptr; ++a) name += std::string(name.empty() ? "" : " ") + *a;
        const std::string which = wanted[c] == 1 ? "first drawing" : "drawing " + std::to_string(wanted[c]);
        std::printf("%s: %s at %.1f ms (median of %d; %.1f-%.1f), %.2f x %s\n", name.c_str(), which.c_str(),
                    medians[c], runs, times[c].front(), times[c].back(), medians[c] / medians.back(),
                    commands.back()[0]);
    }
    std::fflush(stdout);
    // The recording connection is left to the end of the process: closing it
    // while it records waits for a reply it never gets.
    XRecordDisableContext(control, context);
    XRecordFreeContext(control, context);
    XFree(core);
    XFree(shm);
    XCloseDisplay(control);
    return 0;
}
