// The local time of day as the PC clock reports it, and its arithmetic: a
// reading counted in hundredths (or microseconds) since midnight, and back.
#pragma once

#include <cstdint>

namespace torveld::platform {

// The clock's reading, and how far it is into the hundredth: the reading
// changes only at hundredth boundaries, and a wait for the next reading needs
// to know when that comes.
struct TimeOfDay {
    int hours = 0;       // 0-23
    int minutes = 0;     // 0-59
    int seconds = 0;     // 0-59
    int hundredths = 0;  // 0-99
    int within_hundredth_us = 0;  // 0-9999; 0 from a back end that cannot tell
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

inline constexpr std::int64_t hundredths_per_day = 8'640'000;
inline constexpr std::int64_t us_per_hundredth = 10'000;
inline constexpr std::int64_t us_per_day = hundredths_per_day * us_per_hundredth;

// Hundredths of a second since midnight of a reading.
constexpr std::int64_t hundredths_of_day(const TimeOfDay& t) {
    return ((t.hours * 60LL + t.minutes) * 60LL + t.seconds) * 100LL + t.hundredths;
}

// Microseconds since midnight, the part within the hundredth included.
constexpr std::int64_t us_of_day(const TimeOfDay& t) {
    return hundredths_of_day(t) * us_per_hundredth + t.within_hundredth_us;
}

// The reading at a microsecond of the day; a count past midnight (or before
// it) goes round the clock.
constexpr TimeOfDay time_of_day_at_us(std::int64_t us) {
    const std::int64_t in_day = (us % us_per_day + us_per_day) % us_per_day;
    const std::int64_t h = in_day / us_per_hundredth;
    return {static_cast<int>(h / 360'000), static_cast<int>(h / 6'000 % 60), static_cast<int>(h / 100 % 60),
            static_cast<int>(h % 100), static_cast<int>(in_day % us_per_hundredth)};
}

// The reading at the first instant of a hundredth of the day, round the clock
// as above.
constexpr TimeOfDay time_of_day_at(std::int64_t hundredth) { return time_of_day_at_us(hundredth * us_per_hundredth); }

}  // namespace torveld::platform
