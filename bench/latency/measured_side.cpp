#include "measured_side.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "pause_bench.h"
#include "presentation/presentation.h"
#include "time_base.h"

namespace torveld::latency {

namespace {

// How long a pause that waits for a key may last: long enough that only the
// key ends it.
constexpr float key_pause_s = 60.0f;

// The machine's own floor, interleaved with the show's pauses so that both
// meet the same load: a bare clock_nanosleep to a hundredth boundary, and a
// bare read of a key from the same source.
std::int64_t floor_lateness_us(std::mt19937& random) {
    std::uniform_int_distribution<std::int64_t> hundredths(5, 50);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t now_ns = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    const std::int64_t deadline_ns = (now_ns / 10'000'000 + hundredths(random)) * 10'000'000;
    const timespec deadline{static_cast<time_t>(deadline_ns / 1'000'000'000),
                            static_cast<long>(deadline_ns % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
    clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec - deadline_ns) / 1000;
}

}  // namespace

int run_measured_side(platform::Platform& back_end, int report_fd, const PauseConfig& config,
                      const std::function<void()>& bare_key_wait) {
    try {
        RealTime time;
        PauseBench bench(back_end, time);
        bench.open_with_page(config.page);
        std::vector<double> idle_late_us;
        const IdleCost idle = bench.idle_cost(config.idle_pauses, config.idle_pause_s, idle_late_us);
        dprintf(report_fd, "idle %lld %lld %lld\n", static_cast<long long>(idle.cpu_ns),
                static_cast<long long>(idle.clock_us), static_cast<long long>(idle.wall_ns));
        for (const double us : idle_late_us) dprintf(report_fd, "idle-late %.0f\n", us);
        std::mt19937 random(config.seed);
        std::uniform_int_distribution<std::int64_t> gap_us(0, 2 * us_per_hundredth);
        for (int i = 0; i < config.late_pauses; ++i) {
            std::vector<double> late_us;
            bench.lateness(1, random, late_us);
            dprintf(report_fd, "late %.0f\n", late_us.front());
            time.let_pass(gap_us(random));
            dprintf(report_fd, "floor-late %lld\n", static_cast<long long>(floor_lateness_us(random)));
        }
        for (int i = 0; i < config.key_presses; ++i) {
            dprintf(report_fd, "ready\n");
            pause_seconds(bench.services(), key_pause_s);
            dprintf(report_fd, "returned %lld\n", static_cast<long long>(monotonic_ns()));
            if (!bare_key_wait) continue;
            dprintf(report_fd, "ready\n");
            bare_key_wait();
            dprintf(report_fd, "floor-returned %lld\n", static_cast<long long>(monotonic_ns()));
        }
        bench.close();
        return 0;
    } catch (const std::exception& e) {
        dprintf(report_fd, "error %s\n", e.what());
        return 1;
    }
}

PauseFigures read_measured_side(int report_fd, pid_t child, const PauseConfig& config,
                                const std::function<void()>& type_key) {
    PauseFigures figures;
    FILE* lines = fdopen(report_fd, "r");
    std::mt19937 random(config.seed + 1);
    // The key goes in 5 to 25 ms after the pause began, while it waits.
    std::uniform_int_distribution<int> delay_us(5'000, 25'000);
    std::int64_t typed_ns = 0;
    char line[256];
    std::string error;
    while (std::fgets(line, sizeof line, lines) != nullptr) {
        long long a = 0, b = 0, c = 0;
        if (std::sscanf(line, "idle %lld %lld %lld", &a, &b, &c) == 3) {
            figures.idle = IdleCost{config.idle_pauses, config.idle_pause_s, a, b, c};
        } else if (std::sscanf(line, "idle-late %lld", &a) == 1) {
            figures.idle_late_us.push_back(static_cast<double>(a));
            figures.late_us.push_back(static_cast<double>(a));
        } else if (std::sscanf(line, "floor-late %lld", &a) == 1) {
            figures.floor_late_us.push_back(static_cast<double>(a));
        } else if (std::sscanf(line, "floor-returned %lld", &a) == 1) {
            figures.floor_key_us.push_back(static_cast<double>(a - typed_ns) / 1000.0);
        } else if (std::sscanf(line, "late %lld", &a) == 1) {
            figures.late_us.push_back(static_cast<double>(a));
        } else if (std::strcmp(line, "ready\n") == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
            typed_ns = monotonic_ns();
            type_key();
        } else if (std::sscanf(line, "returned %lld", &a) == 1) {
            figures.key_us.push_back(static_cast<double>(a - typed_ns) / 1000.0);
        } else if (std::strncmp(line, "error ", 6) == 0) {
            error = line + 6;
        }
    }
    std::fclose(lines);
    int status = 0;
    waitpid(child, &status, 0);
    if (!error.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the measured side failed: " +
                                 (error.empty() ? "status " + std::to_string(status) : error));
    }
    return figures;
}

}  // namespace torveld::latency
