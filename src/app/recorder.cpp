#include "app/recorder.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/vga/rasterise.h"

namespace torveld::app {

namespace {

constexpr std::int64_t hundredths_per_day = 8'640'000;
constexpr const char* timeline_name = "frames.txt";
constexpr const char* final_name = "final.png";

std::int64_t to_hundredths(double seconds) { return std::llround(seconds * 100.0); }

std::string pause_file_name(std::size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "pause-%02zu.png", number);
    return name;
}

}  // namespace

std::string format_duration(std::int64_t hundredths) {
    std::string text = std::to_string(hundredths / 100);
    const auto fraction = static_cast<int>(hundredths % 100);
    if (fraction != 0) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02d", fraction);
        text += '.';
        text += digits[0];
        if (digits[1] != '0') text += digits[1];
    }
    return text;
}

Recorder::Recorder(std::filesystem::path directory) : directory_(std::move(directory)) {
    const std::string where = "cannot record into '" + directory_.string() + "': ";
    if (directory_.empty()) throw RecordError("cannot record: no directory given");
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec) throw RecordError(where + ec.message());
    if (!std::filesystem::is_directory(directory_, ec)) throw RecordError(where + "not a directory");
    errno = 0;
    timeline_.open(directory_ / timeline_name, std::ios::binary | std::ios::trunc);
    if (!timeline_) {
        throw RecordError(where + "cannot write " + timeline_name + ": " +
                          (errno != 0 ? std::strerror(errno) : "unknown cause"));
    }
}

void Recorder::fail(const std::string& cause) {
    if (error_.empty()) error_ = cause;
    pending_.reset();
}

void Recorder::pause_begins(const platform::Frame& frame, double now_s) {
    if (!error_.empty() || finished_) return;
    try {
        write_pending();
        pauses_.push_back({pause_file_name(pauses_.size() + 1), to_hundredths(now_s), std::nullopt});
        pending_ = platform::vga::render_frame(frame, true);
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

void Recorder::pause_ends(double now_s) {
    if (!error_.empty() || finished_ || pauses_.empty() || pauses_.back().duration_hundredths) return;
    Pause& pause = pauses_.back();
    std::int64_t duration = to_hundredths(now_s) - pause.begin_hundredths;
    // The clock restarts from 0 at midnight.
    if (duration < 0) duration += hundredths_per_day;
    pause.duration_hundredths = duration;
    try {
        write_pending();
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

void Recorder::final_screen(const platform::Frame& frame) {
    if (!error_.empty() || finished_) return;
    finished_ = true;
    try {
        write_pending();
        platform::vga::write_png(directory_ / final_name, platform::vga::render_frame(frame, true));
        write_timeline();
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

void Recorder::write_pending() {
    if (!pending_) return;
    const platform::vga::IndexedImage image = std::move(*pending_);
    pending_.reset();
    platform::vga::write_png(directory_ / pauses_.back().file, image);
}

void Recorder::write_timeline() {
    for (const Pause& pause : pauses_) {
        timeline_ << "file '" << pause.file << "'\n";
        // A pause that never ended has no length of its own to give.
        if (pause.duration_hundredths) timeline_ << "duration " << format_duration(*pause.duration_hundredths) << '\n';
    }
    timeline_ << "file '" << final_name << "'\n"
              << "duration " << format_duration(final_hold_hundredths) << '\n'
              // The concat demuxer ignores the duration of the last entry, so
              // the last file is named once more.
              << "file '" << final_name << "'\n";
    timeline_.close();
    if (!timeline_) throw std::runtime_error((directory_ / timeline_name).string() + ": cannot write");
}

}  // namespace torveld::app
