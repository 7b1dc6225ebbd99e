// Records the show as pictures: the screen as each pause begins, the last
// screen before the display is given back, a timeline that ffmpeg's concat
// demuxer turns into a video (file 'pause-01.png' / duration 99 / ...), the
// whole show as an animation and its words as text (transcript.h). The files
// and their names are listed once, in recording_files.h.
//
//   ffmpeg -f concat -i DIR/frames.txt -vf scale=960:720,setsar=1,format=yuv420p
//          -movflags +faststart show.mp4
//
// (one command: every page scaled to one 4:3 frame, in the 4:2:0 pixels
// every player takes).
//
// The animation holds each pause's screen, every page scaled to fill one 4:3
// picture of 720 x 540 by nearest sampling (or, with square pixels, in the
// middle of a 720 x 480 one), for the pause's measured length, a text
// screen with blinking characters turning between its two blink phases
// (counted from the pause's start, so that it opens as its picture shows it),
// and the last screen held like the video's unless it is the screen already
// shown. Its frames are encoded as they come; the file is written with the
// final screen. Once everything is written, the pictures an earlier, longer
// recording left in the directory are removed.
//
// It watches the display from above the back ends, so it works with all of
// them. Each picture is taken as its pause begins and written as the pause
// ends, outside the timed wait.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/folder_lock.h"
#include "recording/packed_picture.h"
#include "recording/show_animation.h"
#include "recording/transcript.h"
#include "services/display.h"

namespace torveld::recording {

// The recording directory cannot be used.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How show.gif shows the pages: each filling one 4:3 picture as the monitor
// showed them (the default, like the video), or each at its own pixels in the
// middle of a picture that holds every mode (square pixels).
enum class AnimationAspect { four_by_three, square_pixels };

class Recorder : public DisplayObserver {
public:
    // How long the last screen stays in the video: the show gives the display
    // back at once, but a video should let it be seen.
    static constexpr std::int64_t final_hold_hundredths = 100;

    // Creates the directory if needed, holds it for this recording alone
    // (a lock for the recorder's whole life: a second recording into it
    // meanwhile is refused), and checks, before the show starts, what can be
    // checked then: that none of the names the recording writes
    // (recording_files.h) is taken by anything but a regular file, such as a symbolic link or a FIFO; that the
    // directory is empty or holds an earlier recording (its frames.txt), so
    // that no file of the user's is written over; and that a file can be made
    // in it. Throws RecordError naming the directory or the file, and the
    // cause; the folders it made are then removed again. A directory given
    // as a symbolic link is followed: it is the user's own choice.
    explicit Recorder(std::filesystem::path directory, AnimationAspect aspect = AnimationAspect::four_by_three);
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    // The folders the recorder made, when not a picture went into them (the
    // show never began: no terminal, a display refused), are removed.
    ~Recorder() override;

    void pause_begins(const platform::Frame& frame, double now_s) override;
    void pause_ends(double now_s) override;
    void final_screen(const platform::Frame& frame) override;
    void text_appears(const ShownText& text, double now_s) override;

    // The first failure while recording, empty while there is none: a full
    // disk, a name taken meanwhile by something that is not a regular file.
    // The recording stops there; the show goes on. The callbacks above never
    // throw: a throw from them would skip giving the display back.
    [[nodiscard]] const std::string& error() const { return error_; }

    [[nodiscard]] const std::filesystem::path& directory() const { return directory_; }

private:
    struct Pause {
        std::string file;
        std::int64_t begin_hundredths = 0;
        std::optional<std::int64_t> duration_hundredths;  // unset until the pause ends
    };

    // Whether the recording may write a file of this name: one of
    // recording_files, or pause- with two or more digits and .png.
    static bool is_recording_name(std::string_view name);
    // Throws OutputFileError for the first such name that is not a regular
    // file; returns every name in the directory.
    std::vector<std::string> check_names_in_use() const;
    // An animation of the whole show and the file it is written to.
    struct Animation {
        std::string_view name;
        ShowAnimation animation;
    };
    // One for each row of animation_formats.
    static std::vector<Animation> make_animations(AnimationAspect aspect);

    void write_pending();
    // The picture as the animations show it: scaled to their 4:3 screen, or
    // as it is.
    [[nodiscard]] SharedPicture animated(const SharedPicture& picture) const;
    // Runs f, a step of an animation, with its error naming the animation's file.
    template <typename F>
    void naming_animation(Animation& animation, F&& f);
    void write_timeline();
    // Refuses a directory that is neither empty nor holds an earlier
    // recording, and keeps the pictures the earlier one's frames.txt lists.
    void take_earlier_recording(const std::vector<std::string>& names);
    // Removes the pictures of an earlier, longer recording into the same
    // directory (the pause-NN.png its frames.txt listed past this one's last,
    // regular files only), so that the directory holds one recording.
    // Throws std::runtime_error.
    void remove_earlier_pictures() const;
    void remove_made_folders() noexcept;
    void fail(const std::string& cause);

    std::filesystem::path directory_;
    AnimationAspect aspect_;
    // The folders the constructor made, the deepest last.
    std::vector<std::filesystem::path> made_folders_;
    std::optional<host::FolderLock> lock_;
    // The pictures an earlier recording in the directory made, as its
    // frames.txt names them.
    std::vector<std::string> earlier_pictures_;
    std::vector<Pause> pauses_;
    SharedPicture pending_;  // the picture of the pause under way
    // Its blinking characters hidden, when it has any.
    SharedPicture pending_hidden_;
    std::vector<Animation> animations_;
    Transcript transcript_;
    bool finished_ = false;
    std::string error_;
};

// A duration in hundredths of a second as the timeline writes it: "99",
// "0.5", "1.06".
std::string format_duration(std::int64_t hundredths);

}  // namespace torveld::recording
