// The show's words beside its pictures, on the timeline of frames.txt:
//
//   DIR/transcript.txt   every line of text with the time it appears, each
//                        page after an empty line:
//                          00:01:40.000  "... simple, subtle, and addictive !"
//   DIR/show.vtt         WebVTT captions: the text new at each pause, from its
//                        start to the end of its page
//
//   ffmpeg -f concat -i DIR/frames.txt -i DIR/show.vtt -c:s mov_text show.mp4
//
// On that timeline the pictures follow each other without the drawing time
// between them: a pause starts when the pauses before it have lasted their
// measured lengths, and the last screen comes after them and is held for a
// while. A text belongs to the pause it precedes, or to the last screen when
// no pause follows it (the report of a failure and its prompt).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "recording/recording_files.h"
#include "services/text_record.h"

namespace torveld::recording {

class Transcript {
public:
    // The text the screen holds as the next pause, or the last screen,
    // begins.
    void text_appears(const ShownText& text);
    void pause_begins();
    void pause_ends(std::int64_t duration_hundredths);

    // The two files' contents; the captions of the last page last until the
    // last screen has been held final_hold_hundredths.
    [[nodiscard]] std::string transcript() const;
    [[nodiscard]] std::string captions(std::int64_t final_hold_hundredths) const;

    // Writes transcript.txt and show.vtt into the directory, each whole or
    // not at all (host/output_file.h).
    void write(const std::filesystem::path& directory, std::int64_t final_hold_hundredths) const;

    static constexpr std::string_view transcript_name = recording_file("transcript.txt");
    static constexpr std::string_view captions_name = recording_file("show.vtt");

private:
    struct Moment {
        std::size_t pause;  // the pause it precedes; the number of pauses: the last screen
        bool new_page;
        std::vector<std::string> lines;
    };

    // Where the pause (or the last screen) starts on the timeline.
    [[nodiscard]] std::int64_t start_of(std::size_t pause) const;
    // Where the page of moments_[index] ends: at the next new page, or when
    // the last screen has been held.
    [[nodiscard]] std::int64_t page_end(std::size_t index, std::int64_t final_hold_hundredths) const;

    std::vector<Moment> moments_;
    // Each pause begun so far, with its measured length (0 until it ends).
    std::vector<std::int64_t> durations_;
};

// A time on the timeline as WebVTT writes it: "00:01:39.000".
std::string format_cue_time(std::int64_t hundredths);

}  // namespace torveld::recording
