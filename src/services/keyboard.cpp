#include "services/keyboard.h"

#include <cstdint>

#include "platform/time_of_day.h"

namespace torveld {

Keyboard::Keyboard(platform::Platform& platform) : platform_(platform) {}

std::string Keyboard::take_key() {
    if (queue_.empty()) return {};
    const platform::KeyPress key = queue_.pop();
    if (key.is_extended()) return std::string{'\0', static_cast<char>(key.scan)};
    return std::string(1, static_cast<char>(key.code));
}

std::string Keyboard::poll_key() {
    if (queue_.empty()) platform_.pump(queue_, 0);
    return take_key();
}

void Keyboard::wait_for_key(int timeout_ms) {
    if (!queue_.empty()) return;
    platform_.pump(queue_, timeout_ms);
}

void Keyboard::wait_for_key_us(std::int64_t timeout_us) {
    if (!queue_.empty()) return;
    platform_.pump_us(queue_, timeout_us);
}

void Keyboard::wait_discarding_keys(int duration_ms) {
    using platform::us_per_day;
    const std::int64_t start_us = platform::us_of_day(platform_.time_of_day());
    for (;;) {
        queue_.clear();
        // Round the clock, so that midnight does not end the wait; a clock
        // set back reads as nearly a day gone, which ends it.
        const std::int64_t now_us = platform::us_of_day(platform_.time_of_day());
        const std::int64_t elapsed_us = ((now_us - start_us) % us_per_day + us_per_day) % us_per_day;
        const std::int64_t left_us = std::int64_t{duration_ms} * 1000 - elapsed_us;
        if (left_us <= 0) return;
        platform_.pump(queue_, static_cast<int>((left_us + 999) / 1000));
    }
}

void Keyboard::discard_waiting() {
    platform_.pump(queue_, 0);
    queue_.clear();
}

}  // namespace torveld
