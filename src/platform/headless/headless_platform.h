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
    void close() override { closed_ = true; }

    // For tests.
    [[nodiscard]] const Frame& last_frame() const { return last_frame_; }
    [[nodiscard]] int presents() const { return presents_; }
    [[nodiscard]] std::int64_t elapsed_ms() const { return now_ms_; }
    [[nodiscard]] bool closed() const { return closed_; }

private:
    void deliver_due_keys(KeyQueue& keys);

    HeadlessOptions options_;
    std::size_t next_key_ = 0;
    std::int64_t now_ms_ = 0;
    Frame last_frame_;
    int presents_ = 0;
    bool closed_ = false;
};

}  // namespace torveld::platform
