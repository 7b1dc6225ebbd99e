// Figures of the program itself, run as a user runs it: the time from
// process start to the first page, and the peak memory of a whole show.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace torveld::latency {

struct StartFigures {
    std::vector<double> first_byte_us;  // fork to the first byte on the terminal
    std::vector<double> page_us;        // fork to the last byte of the first page
    std::vector<double> floor_us;       // fork of a bare /bin/echo to its byte, one per run
};

// Starts `torveld --display=terminal` on a new pseudo-terminal, `runs` times,
// and times the first page's bytes as they arrive on the master side. Each
// run is then ended by SIGTERM, and followed by a bare start, the floor.
StartFigures time_terminal_start(const std::string& torveld, int runs);

// Starts `torveld --display=headless --record=DIR`, `runs` times, and times
// fork to the moment the first picture file is in place (inotify). The
// recorder writes a pause's picture as the pause ends, which on the virtual
// clock is at once.
std::vector<double> time_headless_first_picture(const std::string& torveld, int runs);

// What /proc tells of a running process: its peak resident memory so far,
// its threads, and the libraries of a display or of sound that it maps.
struct ProcessSample {
    long vm_hwm_kib = 0;
    int threads = 0;
    std::string display_libraries;  // file names, space-separated; empty: none
};

// A sample of process `pid` once it runs `program` (an absolute path); zeros
// before that and once it has ended.
ProcessSample sample_process(pid_t pid, const std::string& program);

struct ShowRun {
    int status = -1;       // the exit status, or 128 + signal
    long maxrss_kib = 0;   // peak resident memory (wait4)
    double wall_us = 0;    // fork to exit
    // Sampled while it ran: the largest VmHWM, the most threads, every
    // display or sound library seen.
    ProcessSample seen;
};

// The whole show, run to its end in the folder of the program, with the
// extra arguments.
ShowRun run_headless_show(const std::string& torveld, const std::vector<std::string>& arguments);

// `torveld --display=window` on the X display named, run in the folder of the
// program and sampled while it waits on the notice page for `wait_ms`, then
// ended by SIGTERM.
ShowRun run_window_wait(const std::string& torveld, const std::string& display, int wait_ms);

// The whole show on a pseudo-terminal, a key typed every 20 ms from the
// first page on, so each pause (and a key prompt, if any) ends at once.
ShowRun run_terminal_show(const std::string& torveld);

}  // namespace torveld::latency
