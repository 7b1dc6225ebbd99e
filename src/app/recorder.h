// Records the show as pictures: the screen as each pause begins, the last
// screen before the display is given back, and a timeline that ffmpeg's concat
// demuxer turns into a video:
//
//   DIR/pause-01.png, pause-02.png, ...   one per pause, in order
//   DIR/final.png                         the last screen
//   DIR/frames.txt                        file 'pause-01.png' / duration 99 / ...
//
//   ffmpeg -f concat -i DIR/frames.txt show.mp4
//
// It watches the display from above the back ends, so it works with all of
// them. Each picture is taken as its pause begins and written as the pause
// ends, outside the timed wait.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/vga/png.h"
#include "services/display.h"

namespace torveld::app {

// The recording directory cannot be used.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Recorder : public DisplayObserver {
public:
    // How long the last screen stays in the video: the show gives the display
    // back at once, but a video should let it be seen.
    static constexpr std::int64_t final_hold_hundredths = 100;

    // Creates the directory if needed and opens its timeline for writing, so
    // that a directory that cannot be written is found before the show
    // starts. Throws RecordError naming the directory and the cause.
    explicit Recorder(std::filesystem::path directory);

    void pause_begins(const platform::Frame& frame, double now_s) override;
    void pause_ends(double now_s) override;
    void final_screen(const platform::Frame& frame) override;

    // The first failure while recording, empty while there is none. The
    // recording stops there; the show goes on. The callbacks above never
    // throw: a throw from them would skip giving the display back.
    [[nodiscard]] const std::string& error() const { return error_; }

    [[nodiscard]] const std::filesystem::path& directory() const { return directory_; }

private:
    struct Pause {
        std::string file;
        std::int64_t begin_hundredths = 0;
        std::optional<std::int64_t> duration_hundredths;  // unset until the pause ends
    };

    void write_pending();
    void write_timeline();
    void fail(const std::string& cause);

    std::filesystem::path directory_;
    std::ofstream timeline_;
    std::vector<Pause> pauses_;
    std::optional<platform::vga::IndexedImage> pending_;  // the picture of the pause under way
    bool finished_ = false;
    std::string error_;
};

// A duration in hundredths of a second as the timeline writes it: "99",
// "0.5", "1.06".
std::string format_duration(std::int64_t hundredths);

}  // namespace torveld::app
