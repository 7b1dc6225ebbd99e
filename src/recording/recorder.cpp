#include "recording/recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <span>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "host/folder_entries.h"
#include "host/output_file.h"
#include "codecs/png.h"
#include "pc/vga/colours.h"
#include "pc/vga/rasterise.h"
#include "platform/time_of_day.h"
#include "recording/animation_formats.h"
#include "recording/recording_files.h"
#include "services/screen_state.h"

namespace torveld::recording {

namespace {

constexpr std::string_view timeline_name = recording_file("frames.txt");
constexpr std::string_view final_name = recording_file("final.png");
// What the recording says when memory runs out, in place of the C++ run-time's
// own words for it.
constexpr const char* out_of_memory = "out of memory";

// The animation's screen holds every mode's picture: the text mode's 720
// pixels across and mode 12's 480 rows.
constexpr int animation_width_px = text_mode_info.columns * vga::text_cell_width_px;
constexpr int animation_height_px = mode12_info.height_px;

std::int64_t to_hundredths(double seconds) { return std::llround(seconds * 100.0); }

std::string pause_file_name(std::size_t number) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%02zu", number);
    return std::string(pause_picture_prefix) + digits + std::string(pause_picture_suffix);
}


// Writes what encode() gives into the file at path, whole or not at all; an
// encoder's error names the file too.
template <typename Encode>
void write_encoded(const std::filesystem::path& path, Encode encode) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = encode();
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path.string() + ": " + e.what());
    }
    host::write_output_file(path, std::as_bytes(std::span(bytes)));
}

void write_picture(const std::filesystem::path& path, const PackedPicture& picture) {
    write_encoded(path, [&] {
        return codecs::encode_png({picture.width_px(), picture.height_px()}, picture.palette(),
                                  [&](int y) { return picture.packed_row(y); }, codecs::PngCompression::smallest);
    });
}

// The screen as it shows now, kept packed until it is written.
SharedPicture take_picture(const platform::Frame& frame, bool blink_visible) {
    return std::make_shared<const PackedPicture>(frame, blink_visible);
}

// The number in a picture's name as pause_file_name writes it, or none for
// any other name ("pause-1.png", "pause-007.png", "notes.txt").
std::optional<std::size_t> pause_number(std::string_view name) {
    constexpr std::string_view prefix = pause_picture_prefix;
    constexpr std::string_view suffix = pause_picture_suffix;
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return std::nullopt;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // More digits than any recording has pauses for are no number of its.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    std::size_t number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    if (number == 0 || pause_file_name(number) != name) return std::nullopt;
    return number;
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

Recorder::Recorder(std::filesystem::path directory)
    : directory_(std::move(directory)),
      animations_(make_animations()) {
    const std::string where = "cannot record into '" + directory_.string() + "': ";
    if (directory_.empty()) throw RecordError("cannot record: no directory given");
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec) throw RecordError(where + ec.message());
    if (!std::filesystem::is_directory(directory_, ec)) throw RecordError(where + "not a directory");
    try {
        check_names_in_use();
        // A file made and dropped again: the directory takes new files.
        const host::OutputFile probe = host::OutputFile::for_new_name(directory_);
    } catch (const host::OutputFileError& e) {
        throw RecordError(std::string("cannot record: ") + e.what());
    }
}

std::vector<Recorder::Animation> Recorder::make_animations() {
    std::vector<Animation> animations;
    for (const AnimationFormat& format : animation_formats()) {
        animations.push_back({format.file, ShowAnimation(animation_width_px, animation_height_px,
                                                         vga::default_palette(platform::text_mode),
                                                         format.make_encoder)});
    }
    return animations;
}

bool Recorder::is_recording_name(std::string_view name) {
    for (const RecordingFile& file : recording_files) {
        if (name == file.name) return true;
    }
    constexpr std::string_view prefix = pause_picture_prefix;
    constexpr std::string_view suffix = pause_picture_suffix;
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
    const std::string_view number = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return number.size() >= 2 && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void Recorder::check_names_in_use() const {
    std::vector<std::string> names;
    try {
        names = host::folder_entry_names(directory_);
    } catch (const std::system_error& e) {
        throw RecordError("cannot record into '" + directory_.string() + "': " + e.code().message());
    }
    for (const std::string& name : names) {
        if (is_recording_name(name)) host::check_output_target(directory_ / name);
    }
}

void Recorder::remove_earlier_pictures() const {
    std::vector<std::string> names;
    try {
        names = host::folder_entry_names(directory_);
    } catch (const std::system_error& e) {
        throw std::runtime_error("cannot look for earlier pictures in '" + directory_.string() +
                                 "': " + e.code().message());
    }
    for (const std::string& name : names) {
        const std::optional<std::size_t> number = pause_number(name);
        if (!number || *number <= pauses_.size()) continue;
        const std::filesystem::path path = directory_ / name;
        std::error_code ec;
        // Only a regular file: whatever else took a picture's name is left alone.
        if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::regular) continue;
        if (!std::filesystem::remove(path, ec) && ec) {
            throw std::runtime_error(path.string() + ": cannot remove this picture of an earlier recording: " +
                                     ec.message());
        }
    }
}

void Recorder::fail(const std::string& cause) {
    // Keeping the cause may itself need memory; the short words for that
    // need none.
    try {
        if (error_.empty()) error_ = cause;
    } catch (const std::bad_alloc&) {
        error_ = out_of_memory;
    }
    pending_.reset();
    pending_hidden_.reset();
}

void Recorder::pause_begins(const platform::Frame& frame, double now_s) {
    if (!error_.empty() || finished_) return;
    try {
        write_pending();
        pauses_.push_back({pause_file_name(pauses_.size() + 1), to_hundredths(now_s), std::nullopt});
        transcript_.pause_begins();
        pending_ = take_picture(frame, true);
        if (vga::frame_blinks(frame)) pending_hidden_ = take_picture(frame, false);
    } catch (const std::bad_alloc&) {
        fail(out_of_memory);
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

void Recorder::pause_ends(double now_s) {
    if (!error_.empty() || finished_ || pauses_.empty() || pauses_.back().duration_hundredths) return;
    Pause& pause = pauses_.back();
    std::int64_t duration = to_hundredths(now_s) - pause.begin_hundredths;
    // The clock restarts from 0 at midnight.
    if (duration < 0) duration += platform::hundredths_per_day;
    pause.duration_hundredths = duration;
    transcript_.pause_ends(duration);
    try {
        write_pending();
    } catch (const std::bad_alloc&) {
        fail(out_of_memory);
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

void Recorder::final_screen(const platform::Frame& frame) {
    if (!error_.empty() || finished_) return;
    finished_ = true;
    try {
        write_pending();
        const SharedPicture final_picture = take_picture(frame, true);
        // The animations end first, so that the picture before is let go
        // before the last one is written.
        std::vector<std::vector<std::uint8_t>> finished(animations_.size());
        for (std::size_t i = 0; i < animations_.size(); ++i) {
            naming_animation(animations_[i], [&](ShowAnimation& a) {
                finished[i] = a.finish(final_picture, final_hold_hundredths);
            });
        }
        write_picture(directory_ / final_name, *final_picture);
        write_timeline();
        for (std::size_t i = 0; i < animations_.size(); ++i) {
            host::write_output_file(directory_ / animations_[i].name, std::as_bytes(std::span(finished[i])));
            finished[i] = {};
        }
        transcript_.write(directory_, final_hold_hundredths);
        remove_earlier_pictures();
    } catch (const std::bad_alloc&) {
        fail(out_of_memory);
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

void Recorder::text_appears(const ShownText& text, double /*now_s*/) {
    if (error_.empty() && !finished_) transcript_.text_appears(text);
}

void Recorder::write_pending() {
    if (!pending_) return;
    const SharedPicture picture = std::move(pending_);
    const SharedPicture hidden = std::move(pending_hidden_);
    pending_.reset();
    pending_hidden_.reset();
    // A pause that never ended was shown for no time.
    const std::int64_t duration = pauses_.back().duration_hundredths.value_or(0);
    // Into the animation first, which then lets the picture before go: only
    // this one is kept while its file is compressed.
    for (Animation& animation : animations_) {
        naming_animation(animation, [&](ShowAnimation& a) {
            if (hidden) {
                a.add_blinking(picture, hidden, duration);
            } else {
                a.add(picture, duration);
            }
        });
    }
    write_picture(directory_ / pauses_.back().file, *picture);
}

template <typename F>
void Recorder::naming_animation(Animation& animation, F&& f) {
    try {
        f(animation.animation);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error((directory_ / animation.name).string() + ": " + e.what());
    }
}

void Recorder::write_timeline() {
    std::ostringstream timeline;
    for (const Pause& pause : pauses_) {
        timeline << "file '" << pause.file << "'\n";
        // A pause that never ended has no length of its own to give.
        if (pause.duration_hundredths) timeline << "duration " << format_duration(*pause.duration_hundredths) << '\n';
    }
    // ffmpeg's concat demuxer shows the last entry's picture for a second,
    // whatever its duration says: the time it is held here. Naming the last
    // file once more, as older ffmpeg needed, now adds a second to the video.
    timeline << "file '" << final_name << "'\n"
             << "duration " << format_duration(final_hold_hundredths) << '\n';
    const std::string text = timeline.str();
    host::write_output_file(directory_ / timeline_name, std::as_bytes(std::span(text)));
}

}  // namespace torveld::recording
