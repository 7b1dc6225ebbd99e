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
#include <getopt.h>
#include <unistd.h>

#include <array>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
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

int whole_number(const std::string& option, const char* text) {
    try {
        std::size_t used = 0;
        const int n = std::stoi(text, &used);
        if (used == std::string_view(text).size() && n >= 0) return n;
    } catch (const std::exception&) {
    }
    throw std::invalid_argument("--" + option + " takes a whole number, not '" + text + "'");
}

// Reads the options as the program reads its own (getopt_long: --name=VALUE
// or --name VALUE, any unambiguous start of a name, -- ends them).
Config parse(int argc, char** argv) {
    Config c;
    c.torveld = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "torveld").string();
    static const std::array<option, 10> options{{{"display", required_argument, nullptr, 'd'},
                                                 {"torveld", required_argument, nullptr, 't'},
                                                 {"idle-pauses", required_argument, nullptr, 'i'},
                                                 {"idle-pause-s", required_argument, nullptr, 's'},
                                                 {"late-pauses", required_argument, nullptr, 'l'},
                                                 {"key-presses", required_argument, nullptr, 'k'},
                                                 {"starts", required_argument, nullptr, 'n'},
                                                 {"page", required_argument, nullptr, 'p'},
                                                 {"quick", no_argument, nullptr, 'q'},
                                                 {nullptr, 0, nullptr, 0}}};
    opterr = 0;
    for (int found; (found = getopt_long(argc, argv, ":", options.data(), nullptr)) != -1;) {
        const std::string name = found == '?' || found == ':' ? argv[optind - 1] : "";
        switch (found) {
            case 'd': c.back_ends = split(optarg); break;
            case 't': c.torveld = optarg; break;
            case 'i': c.pauses.idle_pauses = whole_number("idle-pauses", optarg); break;
            case 's': c.pauses.idle_pause_s = std::stof(optarg); break;
            case 'l': c.pauses.late_pauses = whole_number("late-pauses", optarg); break;
            case 'k': c.pauses.key_presses = whole_number("key-presses", optarg); break;
            case 'n': c.starts = whole_number("starts", optarg); break;
            case 'p':
                if (std::string_view(optarg) != "notice" && std::string_view(optarg) != "map") {
                    throw std::invalid_argument(std::string("--page takes notice or map, not '") + optarg + "'");
                }
                c.pauses.page = std::string_view(optarg) == "notice" ? ShownPage::notice : ShownPage::map;
                break;
            case 'q':
                c.pauses = PauseConfig{1, 1.0f, 40, 20, c.pauses.seed, c.pauses.page};
                c.starts = 5;
                break;
            case ':': throw std::invalid_argument("'" + name + "' needs a value");
            default: throw std::invalid_argument("unknown option '" + name + "' (see the top of latency_main.cpp)");
        }
    }
    if (optind < argc) throw std::invalid_argument(std::string("unexpected argument '") + argv[optind] + "'");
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

// A figure and, where the machine's floor was measured beside it, the floor
// and the figure as a multiple of it.
void print_beside_floor(const char* label, const std::vector<double>& figure_us, const char* floor_label,
                        const std::vector<double>& floor_us, const char* target) {
    const Summary figure = summarise(figure_us);
    std::printf("  %-15s %s%s\n", label, format_ms(figure).c_str(), target);
    if (floor_us.empty()) return;
    const Summary floor = summarise(floor_us);
    std::printf("    %-13s %s\n", floor_label, format_ms(floor).c_str());
    std::printf("                  %s\n", format_ratio(figure, floor).c_str());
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
    const char* target = f.virtual_clock ? "  (virtual clock)" : "  (target: p99 under 2 ms)";
    print_beside_floor("pause lateness", f.late_us, "timer floor", f.floor_late_us, target);
    if (!f.floor_late_us.empty()) {
        std::printf("                  (the floor: clock_nanosleep to an absolute hundredth boundary, 5-50\n"
                    "                  hundredths ahead, each sample between two of the show's)\n");
    }
    std::printf("    idle ones     %s\n", format_ms(summarise(f.idle_late_us)).c_str());
    print_beside_floor("key to return", f.key_us, "key floor", f.floor_key_us, target);
    std::printf("                  (%s", f.key_note.c_str());
    if (!f.floor_key_us.empty()) std::printf(";\n                  the floor: %s", f.floor_key_note.c_str());
    std::printf(")\n");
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
    print_beside_floor("start to page", start.page_us, "start floor", start.floor_us,
                       "  (target: p50 at most 3 ms)");
    std::printf("    first byte    %s\n", format_ms(summarise(start.first_byte_us)).c_str());
    std::printf("                  (fork of 'torveld --display=terminal' to the whole first page on the master\n"
                "                  side; the floor: fork of a bare /bin/echo to its byte there, one between\n"
                "                  two of the show's starts)\n");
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
    std::printf("                  (fork of 'torveld --display=headless --record=DIR' to the first PNG in place;\n"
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
