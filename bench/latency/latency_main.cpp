// torveld_latency: what the show costs while it waits, how exactly its
// pauses end, how fast a key ends one, how fast the first page appears and
// how much memory a whole show takes. A measurement harness, not a unit
// test: it prints figures and fails only when it cannot measure.
//
// Usage: torveld_latency [--display=LIST] [--torveld=PATH] [--page=PAGE] [--quick]
//                        [--idle-pauses=N] [--idle-pause-s=S]
//                        [--late-pauses=N] [--key-presses=N] [--starts=N]
//   --display=LIST  the back ends, comma-separated: terminal, window (when
//                   built with it; on a private Xvfb server), headless
//                   (default: all)
//   --torveld=PATH  the program to start (default: torveld beside this one)
//   --page=PAGE     what the pauses wait over: notice (default; text mode,
//                   with blinking words) or map (graphics, nothing blinks)
//   --quick         fewer samples, for a look in a few seconds
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "back_end_figures.h"
#include "process_figures.h"
#include "summary.h"
#ifdef TORVELD_LATENCY_WINDOW
#include "x_typist.h"
#endif
#include "temp_dir.h"

namespace {

using namespace torveld::latency;

#ifdef TORVELD_LATENCY_WINDOW
constexpr bool window_built = true;
#else
constexpr bool window_built = false;
#endif

struct Config {
    std::vector<std::string> back_ends = window_built ? std::vector<std::string>{"terminal", "window", "headless"}
                                                      : std::vector<std::string>{"terminal", "headless"};
    std::string torveld;
    PauseConfig pauses;
    int starts = 20;
};

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> parts;
    std::stringstream in(list);
    for (std::string part; std::getline(in, part, ',');) {
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

bool take(const std::string& argument, const std::string& name, std::string& value) {
    if (argument.rfind(name + "=", 0) != 0) return false;
    value = argument.substr(name.size() + 1);
    return true;
}

Config parse(int argc, char** argv) {
    Config c;
    c.torveld = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "torveld").string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::string v;
        if (take(a, "--display", v)) {
            c.back_ends = split(v);
        } else if (take(a, "--torveld", v)) {
            c.torveld = v;
        } else if (take(a, "--idle-pauses", v)) {
            c.pauses.idle_pauses = std::stoi(v);
        } else if (take(a, "--idle-pause-s", v)) {
            c.pauses.idle_pause_s = std::stof(v);
        } else if (take(a, "--late-pauses", v)) {
            c.pauses.late_pauses = std::stoi(v);
        } else if (take(a, "--key-presses", v)) {
            c.pauses.key_presses = std::stoi(v);
        } else if (take(a, "--starts", v)) {
            c.starts = std::stoi(v);
        } else if (take(a, "--page", v) && (v == "notice" || v == "map")) {
            c.pauses.page = v == "notice" ? ShownPage::notice : ShownPage::map;
        } else if (a == "--quick") {
            c.pauses = PauseConfig{1, 1.0f, 40, 20, c.pauses.seed, c.pauses.page};
            c.starts = 5;
        } else {
            throw std::invalid_argument("unknown argument '" + a + "' (see the top of latency_main.cpp)");
        }
    }
    return c;
}

void print_idle(const PauseFigures& f, double cpu_ms, double clock_s) {
    const IdleCost& idle = f.idle;
    std::printf("  idle cost       %d pause(s) of %.2f s, no key: CPU %.3f ms over %.2f %s s\n", idle.pauses,
                static_cast<double>(idle.duration_s), cpu_ms, clock_s, f.virtual_clock ? "virtual" : "real");
    if (f.virtual_clock) {
        std::printf("                  = %.1f us of real CPU per virtual second (%.3f s real time passed)\n",
                    cpu_ms * 1000.0 / clock_s, static_cast<double>(idle.wall_ns) / 1e9);
    } else {
        std::printf("                  = %.4f %% of a core (target: under 0.5 %%)\n", cpu_ms / 1000.0 / clock_s * 100.0);
    }
}

void print_pause_figures(const PauseFigures& f) {
    const IdleCost& idle = f.idle;
    const double clock_s = static_cast<double>(idle.clock_us) / 1e6;
    const double cpu_ms = static_cast<double>(idle.cpu_ns) / 1e6;
    if (idle.pauses == 0 || clock_s <= 0) {
        std::printf("  idle cost       not measured (no idle pauses)\n");
    } else {
        print_idle(f, cpu_ms, clock_s);
    }
    std::printf("  pause lateness  %s%s\n", format_ms(summarise(f.late_us)).c_str(),
                f.virtual_clock ? "  (virtual clock)" : "  (target: p99 under 2 ms)");
    std::printf("    idle ones     %s\n", format_ms(summarise(f.idle_late_us)).c_str());
    std::printf("  key to return   %s%s\n", format_ms(summarise(f.key_us)).c_str(),
                f.virtual_clock ? "  (virtual clock)" : "  (target: p99 under 2 ms)");
    std::printf("                  %s\n", f.key_note.c_str());
    if (f.floor_late_us.empty() && f.floor_key_us.empty()) return;
    std::printf("  machine floor   the same without the show, each sample between two of the show's:\n");
    std::printf("    timer         %s\n", format_ms(summarise(f.floor_late_us)).c_str());
    std::printf("                  clock_nanosleep to an absolute hundredth boundary, 5-50 hundredths ahead\n");
    if (f.floor_key_us.empty()) return;
    std::printf("    key           %s\n", format_ms(summarise(f.floor_key_us)).c_str());
    std::printf("                  %s\n", f.floor_key_note.c_str());
}

void print_show(const char* what, const ShowRun& run) {
    std::printf("  %-15s peak memory (maxrss) %ld KiB; exit status %d; %.1f ms from fork to exit\n", what,
                run.maxrss_kib, run.status, run.wall_us / 1000.0);
    const ProcessSample& seen = run.seen;
    if (seen.vm_hwm_kib == 0) {
        std::printf("                  not sampled: it ended between two looks at /proc\n");
        return;
    }
    std::printf("                  sampled while it ran: VmHWM %ld KiB (%.2f MiB), at most %d thread(s)\n",
                seen.vm_hwm_kib, static_cast<double>(seen.vm_hwm_kib) / 1024.0, seen.threads);
    std::printf("                  display or sound libraries mapped: %s\n",
                seen.display_libraries.empty() ? "none" : seen.display_libraries.c_str());
}

void measure_terminal_back_end(const Config& c) {
    std::printf("\nterminal (a pseudo-terminal as the controlling terminal, 80 x 25)\n");
    print_pause_figures(measure_terminal(c.pauses));
    const StartFigures start = time_terminal_start(c.torveld, c.starts);
    std::printf("  start to page   first byte:         %s\n", format_ms(summarise(start.first_byte_us)).c_str());
    std::printf("                  whole first page:   %s\n", format_ms(summarise(start.page_us)).c_str());
    std::printf("                  (fork of 'torveld --display=terminal' to the bytes on the master side;\n"
                "                  target: whole first page p50 at most 3 ms)\n");
    print_show("whole show", run_terminal_show(c.torveld));
    std::printf("                  (a key typed every 20 ms from the first page on; targets: VmHWM at most\n"
                "                  5 MiB, no display or sound library)\n");
}

void measure_window_back_end([[maybe_unused]] const Config& c) {
#ifdef TORVELD_LATENCY_WINDOW
    std::printf("\nwindow (SDL2 on a private Xvfb server)\n");
    print_pause_figures(measure_window(c.pauses));
    // On a busy machine a new server now and then refuses its first client;
    // a fresh one is tried then.
    ShowRun waiting;
    for (int attempt = 0; attempt < 3 && waiting.status != 128 + SIGTERM; ++attempt) {
        const XvfbServer server;
        waiting = run_window_wait(c.torveld, server.name(), 3000);
    }
    print_show("waiting", waiting);
    std::printf("                  ('torveld --display=window' on the notice page for 3 s, then SIGTERM;\n"
                "                  targets: VmHWM at most 40 MiB, at most 4 threads)\n");
#endif
}

void measure_headless_back_end(const Config& c) {
    std::printf("\nheadless (virtual clock: it moves only while the show waits, by the wait asked for)\n");
    print_pause_figures(measure_headless(c.pauses));
    std::printf("  start to page   %s\n",
                format_ms(summarise(time_headless_first_picture(c.torveld, c.starts))).c_str());
    std::printf("                  (fork of 'torveld --display=headless --record=DIR' to the first PNG closed;\n"
                "                  the picture is encoded and written as its pause ends)\n");
    print_show("whole show", run_headless_show(c.torveld, {}));
    std::printf("                  (targets: VmHWM at most 5 MiB, no display or sound library)\n");
    const torveld::test::TempDir record_dir("torveld-latency");
    print_show("with --record", run_headless_show(c.torveld, {"--record=" + record_dir.path().string()}));
}

}  // namespace

int main(int argc, char** argv) {
    // Whole lines only: a child forked later must find nothing of ours
    // waiting in the buffer to write a second time.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        const Config c = parse(argc, argv);
        std::printf("torveld_latency: %s\n", c.torveld.c_str());
        std::printf(
            "A pause's deadline: the first instant of the first hundredth of a second whose clock reading ends\n"
            "the pause by its own test (reading minus start reading, each single precision, difference in\n"
            "double, at least the duration). Lateness: that instant to the pause's return. Percentiles are\n"
            "nearest-rank. Lateness samples: the idle pauses and short pauses (0.05, 0.1, 0.25, 0.5 s), each\n"
            "after a random gap of 0-20 ms so that it starts anywhere within a hundredth.\n");
        std::printf("The pauses wait over %s.\n", c.pauses.page == ShownPage::notice
                                                       ? "the notice page (text mode, with blinking words)"
                                                       : "the map (graphics, nothing blinks)");
        for (const std::string& back_end : c.back_ends) {
            if (back_end == "terminal") {
                measure_terminal_back_end(c);
            } else if (back_end == "headless") {
                measure_headless_back_end(c);
            } else if (back_end == "window" && window_built) {
                measure_window_back_end(c);
            } else {
                std::printf("\n%s: not measured: this harness knows terminal, headless%s\n", back_end.c_str(),
                            window_built ? " and window" : " (and window, when built with it)");
            }
            std::fflush(stdout);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "torveld_latency: %s\n", e.what());
        return 1;
    }
}
