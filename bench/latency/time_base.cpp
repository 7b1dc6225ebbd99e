#include "time_base.h"

#include <ctime>

#include "services/clock.h"

namespace torveld::latency {

namespace {

std::int64_t read_ns(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

float reading_at(std::int64_t hundredth) { return seconds_since_midnight(platform::time_of_day_at(hundredth)); }

}  // namespace

std::int64_t monotonic_ns() { return read_ns(CLOCK_MONOTONIC); }

std::int64_t process_cpu_ns() { return read_ns(CLOCK_PROCESS_CPUTIME_ID); }

std::int64_t ending_hundredth(std::int64_t start_hundredth, float duration_s) {
    const double start_s = static_cast<double>(reading_at(start_hundredth));
    for (std::int64_t h = start_hundredth; h < start_hundredth + hundredths_per_day; ++h) {
        double elapsed_s = static_cast<double>(reading_at(h)) - start_s;
        if (elapsed_s < 0) elapsed_s += 86'400.0;
        if (elapsed_s >= static_cast<double>(duration_s)) return h % hundredths_per_day;
    }
    return -1;  // a day or longer: no reading ends it
}

std::int64_t day_difference_us(std::int64_t a_us, std::int64_t b_us) {
    std::int64_t d = (a_us - b_us) % us_per_day;
    if (d > us_per_day / 2) d -= us_per_day;
    if (d <= -us_per_day / 2) d += us_per_day;
    return d;
}

}  // namespace torveld::latency
