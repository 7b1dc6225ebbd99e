// The files a recording writes into its directory: the one list that the
// recorder, --help, the manual page (docs/man reads the rows below as they are
// written here: one row a line, its name and what it holds in quotes) and the
// tests take their names from. Only names and words, so that the programs
// without a recorder (the web page) may print them too. An animated file's
// encoder is named beside it in animation_formats.cpp.
#pragma once

#include <array>
#include <stdexcept>
#include <string_view>


namespace torveld::recording {

struct RecordingFile {
    // The file's name; "pause-NN.png" stands for pause-01.png, pause-02.png
    // and so on, the pictures' names (pause_picture_prefix, two or more digits).
    std::string_view name;
    // What it holds, in a few words for --help and the manual (at most 45
    // characters, so that --help's lines keep within 80 columns).
    std::string_view holds;
};

// clang-format off
inline constexpr std::array recording_files = {
    RecordingFile{"pause-NN.png", "the screen as each pause begins, in order"},
    RecordingFile{"final.png", "the last screen"},
    RecordingFile{"frames.txt", "a timeline for ffmpeg's concat demuxer"},
    RecordingFile{"show.gif", "the whole show as one animated GIF"},
    RecordingFile{"transcript.txt", "every line printed, with the time it appears"},
    RecordingFile{"show.vtt", "the words as WebVTT captions for the video"},
};
// clang-format on

inline constexpr std::string_view pause_picture_prefix = "pause-";
inline constexpr std::string_view pause_picture_suffix = ".png";

// A name of the table, checked when compiled: a name that is not there does
// not compile.
consteval std::string_view recording_file(std::string_view name) {
    for (const RecordingFile& file : recording_files) {
        if (file.name == name) return file.name;
    }
    throw std::logic_error("not a file of the recording");
}

}  // namespace torveld::recording
