// The headless back end: no display at all. Its clock is virtual: it starts at
// a fixed time of day and moves only while the show waits, so a whole show
// runs in milliseconds while every pause lasts its full virtual duration. Key
// presses can be scripted at given virtual times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace torveld::platform {

struct ScriptedKey {
    double at_s = 0;  // virtual seconds after the start
    KeyPress key;
};

struct HeadlessOptions {
    TimeOfDay start_time{12, 0, 0, 0};
    std::vector<ScriptedKey> keys;  // in order of time
    // Whether standard input and output count as the console (for tests of
    // the key prompt); normally neither does, and reports go to standard output.
    bool console = false;
    // Whether present() keeps a copy of the frame for last_frame(): the tests
    // and the tools that draw through the show read it; the program does not,
    // and saves the copy of a 640 x 480 screen.
    bool keep_last_frame = true;
};

// Everything the headless back end keeps.
struct HeadlessState {
    std::size_t next_key = 0;  // the first scripted key not yet delivered
    std::int64_t now_ms = 0;   // the virtual clock: milliseconds since the start
    Frame last_frame;
    int presents = 0;
    bool closed = false;
};

class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(HeadlessOptions options = {});

    void open() override {}
    void present(const Frame& frame) override;
    void pump(KeyQueue& keys, int timeout_ms) override;
    TimeOfDay time_of_day() override;
    [[nodiscard]] bool standard_input_is_console() const override { return options_.console; }
    [[nodiscard]] bool standard_output_is_console() const override { return options_.console; }
    void close() override { state_.closed = true; }

    // For tests, beside the interface. last_frame() is empty unless the
    // options keep it.
    [[nodiscard]] const Frame& last_frame() const { return state_.last_frame; }
    [[nodiscard]] int presents() const { return state_.presents; }
    [[nodiscard]] std::int64_t elapsed_ms() const { return state_.now_ms; }
    [[nodiscard]] bool closed() const { return state_.closed; }

private:
    void deliver_due_keys(KeyQueue& keys);

    const HeadlessOptions options_;
    HeadlessState state_;
};

}  // namespace torveld::platform
