// The host's local time of day, for the back ends that show the show in real
// time (the terminal and the window).
#pragma once

#include "platform/time_of_day.h"

namespace torveld::host {

// Now, in local time, to the hundredth and the microsecond within it. A leap
// second reads as second 59.
platform::TimeOfDay local_time_of_day();

}  // namespace torveld::host
