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

float reading_at(std::int64_t hundredth) {
    const std::int64_t h = ((hundredth % hundredths_per_day) + hundredths_per_day) % hundredths_per_day;
    const platform::TimeOfDay t{static_cast<int>(h / 360'000), static_cast<int>(h / 6'000 % 60),
                                static_cast<int>(h / 100 % 60), static_cast<int>(h % 100)};
    return seconds_since_midnight(t);
}

}  // namespace

std::int64_t monotonic_ns() { return read_ns(CLOCK_MONOTONIC); }

std::int64_t process_cpu_ns() { return read_ns(CLOCK_PROCESS_CPUTIME_ID); }

std::int64_t local_us_of_day() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const std::int64_t seconds = (local.tm_hour * 60LL + local.tm_min) * 60LL + (local.tm_sec > 59 ? 59 : local.tm_sec);
    return seconds * 1'000'000 + now.tv_nsec / 1000;
}

std::int64_t hundredths_of(const platform::TimeOfDay& t) {
    return ((t.hours * 60LL + t.minutes) * 60LL + t.seconds) * 100LL + t.hundredths;
}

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
