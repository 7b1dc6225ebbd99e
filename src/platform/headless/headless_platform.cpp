#include "platform/headless/headless_platform.h"

#include <cmath>
#include <iostream>

namespace torveld::platform {

namespace {

constexpr std::int64_t ms_per_day = 86'400'000;

std::int64_t to_ms(const TimeOfDay& t) {
    return ((t.hours * 60LL + t.minutes) * 60LL + t.seconds) * 1000LL + t.hundredths * 10LL + t.within_hundredth_us / 1000;
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(std::move(options)) {}

void HeadlessPlatform::present(const Frame& frame) {
    last_frame_ = frame;
    ++presents_;
}

void HeadlessPlatform::deliver_due_keys(KeyQueue& keys) {
    while (next_key_ < options_.keys.size() &&
           std::llround(options_.keys[next_key_].at_s * 1000.0) <= now_ms_) {
        keys.push(options_.keys[next_key_++].key);
    }
}

void HeadlessPlatform::pump(KeyQueue& keys, int timeout_ms) {
    const std::size_t before = next_key_;
    deliver_due_keys(keys);
    if (next_key_ != before || timeout_ms == 0) return;
    const bool more_keys = next_key_ < options_.keys.size();
    const std::int64_t next_key_ms = more_keys ? std::llround(options_.keys[next_key_].at_s * 1000.0) : 0;
    if (timeout_ms == wait_forever_ms) {
        if (more_keys) {
            now_ms_ = next_key_ms;
            deliver_due_keys(keys);
        } else {
            // Nobody can press a key here: waiting for one without limit would
            // never end, so a key (Enter) arrives at once.
            keys.push({13, 0});
        }
        return;
    }
    now_ms_ += timeout_ms;
    if (more_keys && next_key_ms < now_ms_) now_ms_ = next_key_ms;
    deliver_due_keys(keys);
}

TimeOfDay HeadlessPlatform::time_of_day() {
    const std::int64_t ms = (to_ms(options_.start_time) + now_ms_) % ms_per_day;
    const std::int64_t hundredths = ms / 10;
    return TimeOfDay{static_cast<int>(hundredths / 360'000), static_cast<int>(hundredths / 6'000 % 60),
                     static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100),
                     static_cast<int>(ms % 10 * 1000)};
}

}  // namespace torveld::platform
