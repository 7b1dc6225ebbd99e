// The protocol between the harness and a measured child process that runs
// the show's services over a real back end. The child reports through a
// pipe, one line per figure:
//   idle CPU_NS CLOCK_US WALL_NS    the idle pauses' cost
//   idle-late US                    one idle pause
//   late US                         one short pause without a key
//   floor-late US                   a bare sleep to a hundredth boundary
//   ready                           a wait for a key begins now: type one
//   returned MONOTONIC_NS           the pause that waited returned
//   floor-returned MONOTONIC_NS     a bare read of the key returned
//   error TEXT                      the child could not go on
// Each floor sample is taken between two of the show's, so both meet the
// same load on the machine.
#pragma once

#include <sys/types.h>

#include <functional>

#include "back_end_figures.h"
#include "platform/platform.h"

namespace torveld::latency {

// The child's side: opens the back end with the notice page, runs the
// pauses and reports. bare_key_wait, when given, waits for one key without
// the show, for the floor. Returns the child's exit status.
int run_measured_side(platform::Platform& back_end, int report_fd, const PauseConfig& config,
                      const std::function<void()>& bare_key_wait);

// The harness's side: reads the report until the child closes the pipe,
// typing a key with type_key 5 to 25 ms after each "ready", and waits for the
// child. Throws std::runtime_error when the child failed.
PauseFigures read_measured_side(int report_fd, pid_t child, const PauseConfig& config,
                                const std::function<void()>& type_key);

}  // namespace torveld::latency
