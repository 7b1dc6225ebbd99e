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
    ShownPage page = ShownPage::notice;
};

struct PauseFigures {
    std::string back_end;
    bool virtual_clock = false;
    IdleCost idle;
    std::vector<double> late_us;       // per pause without a key, the idle ones and the short ones
    std::vector<double> idle_late_us;  // of those, the idle ones
    std::vector<double> key_us;   // per key press: from the key to the pause's return
    std::string key_note;         // how key_us was measured
    std::vector<double> floor_late_us;  // the machine's floor, where measured
    std::vector<double> floor_key_us;
    std::string floor_key_note;
};

// The terminal: the measured side runs in a child whose controlling terminal
// is a pseudo-terminal; keys are typed on its master side.
// Interleaved with the show's pauses, the machine's floor: how late a bare
// clock_nanosleep to a hundredth boundary wakes, and how soon a bare poll()
// on the same terminal sees a typed key.
PauseFigures measure_terminal(const PauseConfig& config);

// The window, on a private Xvfb server; keys are typed through XTEST. Built
// only with the window back end.
PauseFigures measure_window(const PauseConfig& config);

// The headless back end, in this process, on its virtual clock.
PauseFigures measure_headless(const PauseConfig& config);

}  // namespace torveld::latency
