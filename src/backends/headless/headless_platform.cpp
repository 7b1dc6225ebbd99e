#include "backends/headless/headless_platform.h"

#include <cmath>
#include <iostream>

namespace torveld::platform {

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(std::move(options)) {}

void HeadlessPlatform::present(const Frame& frame) {
    if (options_.keep_last_frame) state_.last_frame = frame;
    ++state_.presents;
}

void HeadlessPlatform::deliver_due_keys(KeyQueue& keys) {
    while (state_.next_key < options_.keys.size() &&
           std::llround(options_.keys[state_.next_key].at_s * 1000.0) <= state_.now_ms) {
        keys.push(options_.keys[state_.next_key++].key);
    }
}

void HeadlessPlatform::pump(KeyQueue& keys, int timeout_ms) {
    const std::size_t before = state_.next_key;
    deliver_due_keys(keys);
    if (state_.next_key != before || timeout_ms == 0) return;
    const bool more_keys = state_.next_key < options_.keys.size();
    const std::int64_t next_key_ms = more_keys ? std::llround(options_.keys[state_.next_key].at_s * 1000.0) : 0;
    if (timeout_ms == wait_forever_ms) {
        if (more_keys) {
            state_.now_ms = next_key_ms;
            deliver_due_keys(keys);
        } else {
            // Nobody can press a key here: waiting for one without limit would
            // never end, so a key (Enter) arrives at once.
            keys.push({13, 0});
        }
        return;
    }
    state_.now_ms += timeout_ms;
    if (more_keys && next_key_ms < state_.now_ms) state_.now_ms = next_key_ms;
    deliver_due_keys(keys);
}

TimeOfDay HeadlessPlatform::time_of_day() {
    // The clock starts at the start time's whole millisecond and goes on by
    // the milliseconds waited.
    const std::int64_t start_ms = us_of_day(options_.start_time) / 1000;
    return time_of_day_at_us((start_ms + state_.now_ms) * 1000);
}

}  // namespace torveld::platform
