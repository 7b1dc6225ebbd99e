// The measured side: the show's own services over one back end, running
// pauses with no key and telling how much CPU they used and how late each
// one ended after its deadline.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/platform.h"
#include "recording_platform.h"
#include "services/services.h"

namespace torveld::latency {

// The clock a back end's pauses are measured on: real time for the terminal
// and the window, the virtual clock for the headless back end.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    // The time of day in microseconds since midnight.
    virtual std::int64_t us_of_day() = 0;
    // Microseconds since a fixed instant.
    virtual std::int64_t elapsed_us() = 0;
    // Lets the given time pass without a pause.
    virtual void let_pass(std::int64_t us) = 0;
};

// Real time: the local time of day and CLOCK_MONOTONIC.
class RealTime : public TimeSource {
public:
    std::int64_t us_of_day() override;
    std::int64_t elapsed_us() override;
    void let_pass(std::int64_t us) override;
};

struct IdleCost {
    int pauses = 0;
    float duration_s = 0;
    std::int64_t cpu_ns = 0;    // process CPU time over the pauses
    std::int64_t clock_us = 0;  // time passed over them, on the TimeSource
    std::int64_t wall_ns = 0;   // real time passed over them
};

// The page the pauses wait over: the notice page (text mode, with blinking
// words) or the map (graphics, nothing blinks).
enum class ShownPage { notice, map };

class PauseBench {
public:
    PauseBench(platform::Platform& back_end, TimeSource& time);

    // Opens the back end and shows a page of the show, so the pauses wait
    // over a real screen.
    void open_with_page(ShownPage page);
    void close() { platform_.close(); }

    // One pause of the duration with no key: microseconds from its deadline
    // to its return (negative: it ended early).
    std::int64_t pause_lateness_us(float duration_s);

    // Pauses of the duration, back to back: the CPU they cost. Their
    // lateness joins late_us.
    IdleCost idle_cost(int pauses, float duration_s, std::vector<double>& late_us);

    // Short pauses, each after a random gap of up to two hundredths so that
    // its start falls anywhere within a hundredth.
    void lateness(int pauses, std::mt19937& random, std::vector<double>& late_us);

    Services& services() { return services_; }

private:
    RecordingPlatform platform_;
    Services services_;
    TimeSource& time_;
};

}  // namespace torveld::latency
