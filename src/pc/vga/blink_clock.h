// The blink of text mode as the VGA times it: 16 frames shown, 16 hidden, at
// 70 frames a second, so a phase lasts 228.57 ms and a whole blink about
// 2.2 times a second. Counted in milliseconds from any fixed start.
#pragma once

#include <cstdint>

namespace torveld::vga {

inline constexpr std::uint64_t blink_frames_per_phase = 16;
inline constexpr std::uint64_t frames_per_second = 70;

// The number of whole blink phases since the start.
constexpr std::uint64_t blink_phase(std::uint64_t elapsed_ms) {
    return elapsed_ms * frames_per_second / (blink_frames_per_phase * 1000);
}

// Blinking characters show in the even phases, the first one included.
constexpr bool blink_visible(std::uint64_t elapsed_ms) { return blink_phase(elapsed_ms) % 2 == 0; }

// Milliseconds from elapsed_ms to the first millisecond of the next phase.
constexpr std::uint64_t ms_to_next_blink(std::uint64_t elapsed_ms) {
    const std::uint64_t next = blink_phase(elapsed_ms) + 1;
    // The first whole millisecond at which the phase number reaches `next`.
    const std::uint64_t next_ms = (next * blink_frames_per_phase * 1000 + frames_per_second - 1) / frames_per_second;
    return next_ms - elapsed_ms;
}

}  // namespace torveld::vga
