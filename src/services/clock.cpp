#include "services/clock.h"

namespace torveld {

float seconds_since_midnight(const platform::TimeOfDay& t) {
    const long hundredths = ((t.hours * 60L + t.minutes) * 60L + t.seconds) * 100L + t.hundredths;
    // The division is done in double and rounded to single precision once;
    // double holds every quotient closely enough that this is the nearest float.
    return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

}  // namespace torveld
