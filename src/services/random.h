// The one pseudo-random sequence: a 24-bit linear congruential generator that
// starts from the same state on every run.
#pragma once

#include <cstdint>

namespace torveld {

class Random {
public:
    static constexpr std::uint32_t start_state = 327'680;  // 0x050000

    explicit Random(std::uint32_t state = start_state) : state_(state) {}

    // Advances the state by one step and returns it scaled to [0, 1).
    float random_single();

    // The generator's state, for tests and for callers that combine results
    // in integer arithmetic.
    [[nodiscard]] std::uint32_t state() const { return state_; }

private:
    std::uint32_t state_;
};

}  // namespace torveld
