#include "pause_bench.h"

#include <array>
#include <ctime>
#include <stdexcept>

#include "host/local_clock.h"
#include "presentation/presentation.h"
#include "time_base.h"

namespace torveld::latency {

std::int64_t RealTime::us_of_day() { return platform::us_of_day(host::local_time_of_day()); }

std::int64_t RealTime::elapsed_us() { return monotonic_ns() / 1000; }

void RealTime::let_pass(std::int64_t us) {
    timespec t{static_cast<time_t>(us / 1'000'000), static_cast<long>(us % 1'000'000) * 1000};
    while (nanosleep(&t, &t) != 0) {
    }
}

PauseBench::PauseBench(platform::Platform& back_end, TimeSource& time)
    : platform_(back_end), services_(platform_), time_(time) {}

void PauseBench::open_with_page(ShownPage page) {
    platform_.open();
    if (page == ShownPage::notice) {
        show_notice_page(services_);
    } else {
        draw_map_picture(services_);
    }
    services_.display.refresh();
}

std::int64_t PauseBench::pause_lateness_us(float duration_s) {
    platform_.forget_readings();
    pause_seconds(services_, duration_s);
    const std::int64_t returned_us = time_.us_of_day();
    if (platform_.readings().empty()) throw std::logic_error("the pause read no clock");
    const std::int64_t start = platform::hundredths_of_day(platform_.readings().front());
    const std::int64_t deadline_us = ending_hundredth(start, duration_s) * us_per_hundredth;
    return day_difference_us(returned_us, deadline_us);
}

IdleCost PauseBench::idle_cost(int pauses, float duration_s, std::vector<double>& late_us) {
    IdleCost cost{pauses, duration_s, 0, 0, 0};
    const std::int64_t cpu0 = process_cpu_ns();
    const std::int64_t clock0 = time_.elapsed_us();
    const std::int64_t wall0 = monotonic_ns();
    for (int i = 0; i < pauses; ++i) late_us.push_back(static_cast<double>(pause_lateness_us(duration_s)));
    cost.cpu_ns = process_cpu_ns() - cpu0;
    cost.clock_us = time_.elapsed_us() - clock0;
    cost.wall_ns = monotonic_ns() - wall0;
    return cost;
}

void PauseBench::lateness(int pauses, std::mt19937& random, std::vector<double>& late_us) {
    // Durations of the show and shorter ones; 0.05 and 0.1 are no multiples
    // of a single-precision step, so their ends depend on the rounding.
    constexpr std::array<float, 4> durations{0.05f, 0.1f, 0.25f, 0.5f};
    std::uniform_int_distribution<std::int64_t> gap_us(0, 2 * us_per_hundredth);
    for (int i = 0; i < pauses; ++i) {
        time_.let_pass(gap_us(random));
        late_us.push_back(static_cast<double>(pause_lateness_us(durations[static_cast<std::size_t>(i) % durations.size()])));
    }
}

}  // namespace torveld::latency
