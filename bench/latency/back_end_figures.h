// The figures of one back end's pauses: idle cost, lateness without a key,
// and the time from a key press to the pause's return.
#pragma once

#include <string>
#include <vector>

#include "pause_bench.h"

namespace torveld::latency {

struct PauseConfig {
    int idle_pauses = 3;
    float idle_pause_s = 5.0f;
    int late_pauses = 300;
    int key_presses = 200;
    unsigned seed = 20'261'222;
};

struct PauseFigures {
    std::string back_end;
    bool virtual_clock = false;
    IdleCost idle;
    std::vector<double> late_us;  // per pause without a key
    std::vector<double> key_us;   // per key press: from the key to the pause's return
    std::string key_note;         // how key_us was measured
};

// The terminal: the measured side runs in a child whose controlling terminal
// is a pseudo-terminal; keys are typed on its master side.
PauseFigures measure_terminal(const PauseConfig& config);

// The headless back end, in this process, on its virtual clock.
PauseFigures measure_headless(const PauseConfig& config);

}  // namespace torveld::latency
