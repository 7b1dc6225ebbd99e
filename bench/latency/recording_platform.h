// A back end wrapped so that the harness sees every clock reading the show
// takes: the first reading inside a pause is the pause's start reading.
#pragma once

#include <vector>

#include "platform/platform.h"

namespace torveld::latency {

class RecordingPlatform : public platform::Platform {
public:
    explicit RecordingPlatform(platform::Platform& inner) : inner_(inner) {}

    void open() override { inner_.open(); }
    void present(const platform::Frame& frame) override { inner_.present(frame); }
    void pump(platform::KeyQueue& keys, int timeout_ms) override { inner_.pump(keys, timeout_ms); }
    void pump_us(platform::KeyQueue& keys, std::int64_t timeout_us) override { inner_.pump_us(keys, timeout_us); }
    platform::TimeOfDay time_of_day() override {
        const platform::TimeOfDay t = inner_.time_of_day();
        readings_.push_back(t);
        return t;
    }
    [[nodiscard]] bool standard_input_is_console() const override { return inner_.standard_input_is_console(); }
    [[nodiscard]] bool standard_output_is_console() const override { return inner_.standard_output_is_console(); }
    void close() override { inner_.close(); }

    void forget_readings() { readings_.clear(); }
    [[nodiscard]] const std::vector<platform::TimeOfDay>& readings() const { return readings_; }

private:
    platform::Platform& inner_;
    std::vector<platform::TimeOfDay> readings_;
};

}  // namespace torveld::latency
