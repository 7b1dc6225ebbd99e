#include "services/random.h"

namespace torveld {

namespace {
constexpr std::uint64_t multiplier = 16'598'013;  // 0xFD43FD
constexpr std::uint64_t increment = 12'820'163;   // 0xC39EC3
constexpr std::uint64_t state_mask = 0xFF'FFFF;   // the state is 24 bits
constexpr float state_scale = 1.0f / 16'777'216.0f;
}  // namespace

float Random::random_single() {
    state_ = static_cast<std::uint32_t>((state_ * multiplier + increment) & state_mask);
    // Exact: every 24-bit integer divided by 2^24 is a single-precision value.
    return static_cast<float>(state_) * state_scale;
}

}  // namespace torveld
