#include "host/local_clock.h"

#include <time.h>

#include <algorithm>

namespace torveld::host {

platform::TimeOfDay local_time_of_day() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return {local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(now.tv_nsec / 10'000'000),
            static_cast<int>(now.tv_nsec % 10'000'000 / 1000)};
}

}  // namespace torveld::host
