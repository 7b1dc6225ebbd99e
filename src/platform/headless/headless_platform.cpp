#include "platform/headless/headless_platform.h"

#include <cmath>
#include <iostream>

namespace torveld::platform {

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
    // The clock starts at the start time's whole millisecond and goes on by
    // the milliseconds waited.
    const std::int64_t start_ms = us_of_day(options_.start_time) / 1000;
    return time_of_day_at_us((start_ms + now_ms_) * 1000);
}

}  // namespace torveld::platform
