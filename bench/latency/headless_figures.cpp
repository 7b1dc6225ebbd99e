// The headless back end measured in this process. Its clock is virtual: it
// moves only while the show waits, by exactly the wait asked for, so what
// the pauses cost is real CPU per virtual second, and lateness and key
// latency are measured on the virtual clock.
#include <cmath>

#include "back_end_figures.h"
#include "backends/headless/headless_platform.h"
#include "presentation/presentation.h"
#include "time_base.h"

namespace torveld::latency {

namespace {

class VirtualTime : public TimeSource {
public:
    explicit VirtualTime(platform::HeadlessPlatform& headless, platform::TimeOfDay start)
        : headless_(headless), start_us_(platform::hundredths_of_day(start) * us_per_hundredth) {}
    std::int64_t us_of_day() override { return (start_us_ + elapsed_us()) % us_per_day; }
    std::int64_t elapsed_us() override { return headless_.elapsed_ms() * 1000; }
    void let_pass(std::int64_t us) override {
        platform::KeyQueue unused;
        // The virtual clock moves in whole milliseconds.
        if (us >= 1000) headless_.pump(unused, static_cast<int>(us / 1000));
    }

private:
    platform::HeadlessPlatform& headless_;
    std::int64_t start_us_;
};

// Key presses scripted at virtual instants, one per pause of a minute that
// begins on the previous one's return: the key at a random 5 to 25 ms after
// each whole second, so each lands inside the pause it is meant for.
std::vector<double> key_latency(const PauseConfig& config) {
    platform::HeadlessOptions options;
    std::mt19937 random(config.seed + 1);
    std::uniform_int_distribution<int> delay_ms(5, 25);
    for (int i = 0; i < config.key_presses; ++i) {
        options.keys.push_back({(i + 1) * 1.0 + delay_ms(random) / 1000.0, platform::KeyPress{'x', 0}});
    }
    platform::HeadlessPlatform headless(options);
    VirtualTime time(headless, options.start_time);
    PauseBench bench(headless, time);
    bench.open_with_page(config.page);
    std::vector<double> key_us;
    for (int i = 0; i < config.key_presses; ++i) {
        const double key_at_us = std::round(options.keys[static_cast<std::size_t>(i)].at_s * 1e6);
        // Wait for the next whole second, then take the pause the key ends.
        time.let_pass(static_cast<std::int64_t>((i + 1) * 1e6) - time.elapsed_us());
        pause_seconds(bench.services(), 60.0f);
        key_us.push_back(static_cast<double>(time.elapsed_us()) - key_at_us);
    }
    bench.close();
    return key_us;
}

}  // namespace

PauseFigures measure_headless(const PauseConfig& config) {
    PauseFigures figures;
    figures.back_end = "headless";
    figures.virtual_clock = true;
    {
        platform::HeadlessOptions options;
        platform::HeadlessPlatform headless(options);
        VirtualTime time(headless, options.start_time);
        PauseBench bench(headless, time);
        bench.open_with_page(config.page);
        figures.idle = bench.idle_cost(config.idle_pauses, config.idle_pause_s, figures.idle_late_us);
        figures.late_us = figures.idle_late_us;
        std::mt19937 random(config.seed);
        bench.lateness(config.late_pauses, random, figures.late_us);
        bench.close();
    }
    figures.key_us = key_latency(config);
    figures.key_note = "a key scripted at a virtual instant, to the pause's return on the virtual clock";
    return figures;
}

}  // namespace torveld::latency
