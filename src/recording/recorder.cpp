#include "recording/recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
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

// The animation's screen with square pixels holds every mode's picture: the
// text mode's 720 pixels across and mode 12's 480 rows. At 4:3 it keeps the
// 720 pixels across, every page filling it.
constexpr int animation_width_px = text_mode_info.columns * vga::text_cell_width_px;
constexpr int square_animation_height_px = mode12_info.height_px;
constexpr int animation_height_px_4_3 = animation_width_px * 3 / 4;

int animation_height_px(AnimationAspect aspect) {
    return aspect == AnimationAspect::four_by_three ? animation_height_px_4_3 : square_animation_height_px;
}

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

namespace {

// Makes the directory and the folders above it that are missing; returns
// those it made, the deepest last.
std::vector<std::filesystem::path> make_folders(const std::filesystem::path& directory, std::error_code& ec) {
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path p = directory; !p.empty(); p = p.parent_path()) {
        std::error_code status_ec;
        if (std::filesystem::symlink_status(p, status_ec).type() != std::filesystem::file_type::not_found) break;
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    std::reverse(missing.begin(), missing.end());
    std::vector<std::filesystem::path> made;
    for (const std::filesystem::path& p : missing) {
        if (!std::filesystem::create_directory(p, ec) || ec) break;
        made.push_back(p);
    }
    return made;
}

// The names frames.txt lists ("file 'pause-01.png'"), or nothing when it
// cannot be read.
std::vector<std::string> listed_files(const std::filesystem::path& timeline) {
    std::vector<std::string> names;
    std::ifstream in(timeline);
    std::string line;
    while (std::getline(in, line)) {
        constexpr std::string_view prefix = "file '";
        if (!line.starts_with(prefix) || !line.ends_with('\'')) continue;
        names.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
    }
    return names;
}

}  // namespace

Recorder::Recorder(std::filesystem::path directory, AnimationAspect aspect)
    : directory_(std::move(directory)),
      aspect_(aspect),
      animations_(make_animations(aspect)) {
    const std::string where = "cannot record into '" + directory_.string() + "': ";
    if (directory_.empty()) throw RecordError("cannot record: no directory given");
    std::error_code ec;
    made_folders_ = make_folders(directory_, ec);
    // Nothing made where a path above is not a folder: the cause from here.
    if (!ec) std::filesystem::create_directories(directory_, ec);
    try {
        if (ec) throw RecordError(where + ec.message());
        if (!std::filesystem::is_directory(directory_, ec)) throw RecordError(where + "not a directory");
        try {
            lock_.emplace(directory_);
        } catch (const std::system_error& e) {
            if (e.code() == std::errc::resource_unavailable_try_again || e.code() == std::errc::operation_would_block) {
                // Made here or not, the folder is the other recording's now.
                made_folders_.clear();
                throw RecordError(where + "another recording into it is under way");
            }
            // A file system that keeps no locks (some network ones) still
            // takes the recording, without one.
            if (e.code() != std::errc::no_lock_available && e.code() != std::errc::operation_not_supported) {
                throw RecordError(where + e.code().message());
            }
        }
        try {
            take_earlier_recording(check_names_in_use());
            // A file made and dropped again: the directory takes new files.
            const host::OutputFile probe = host::OutputFile::for_new_name(directory_);
        } catch (const host::OutputFileError& e) {
            throw RecordError(std::string("cannot record: ") + e.what());
        }
    } catch (...) {
        // Removed while still locked, so that no other recording takes the
        // folder in between.
        remove_made_folders();
        throw;
    }
}

Recorder::~Recorder() {
    // Removed while still locked (the lock goes with the members), so that
    // no other recording takes the folder in between.
    if (pauses_.empty()) remove_made_folders();
}

void Recorder::remove_made_folders() noexcept {
    // Only empty folders go: anything put there meanwhile is kept.
    for (auto it = made_folders_.rbegin(); it != made_folders_.rend(); ++it) {
        std::error_code ec;
        if (!std::filesystem::remove(*it, ec)) break;
    }
    made_folders_.clear();
}

void Recorder::take_earlier_recording(const std::vector<std::string>& names) {
    if (names.empty()) return;
    if (std::find(names.begin(), names.end(), timeline_name) == names.end()) {
        throw RecordError("cannot record into '" + directory_.string() +
                          "': it holds files but no earlier recording (its frames.txt); give an empty or a new folder");
    }
    for (std::string& name : listed_files(directory_ / timeline_name)) {
        if (pause_number(name)) earlier_pictures_.push_back(std::move(name));
    }
}

std::vector<Recorder::Animation> Recorder::make_animations(AnimationAspect aspect) {
    std::vector<Animation> animations;
    for (const AnimationFormat& format : animation_formats()) {
        animations.push_back({format.file, ShowAnimation(animation_width_px, animation_height_px(aspect),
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

std::vector<std::string> Recorder::check_names_in_use() const {
    std::vector<std::string> names;
    try {
        names = host::folder_entry_names(directory_);
    } catch (const std::system_error& e) {
        throw RecordError("cannot record into '" + directory_.string() + "': " + e.code().message());
    }
    for (const std::string& name : names) {
        if (is_recording_name(name)) host::check_output_target(directory_ / name);
    }
    return names;
}

void Recorder::remove_earlier_pictures() const {
    for (const std::string& name : earlier_pictures_) {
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
        {
            const SharedPicture final_shown = animated(final_picture);
            for (std::size_t i = 0; i < animations_.size(); ++i) {
                naming_animation(animations_[i], [&](ShowAnimation& a) {
                    finished[i] = a.finish(final_shown, final_hold_hundredths);
                });
            }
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
    SharedPicture hidden = std::move(pending_hidden_);
    pending_.reset();
    pending_hidden_.reset();
    // A pause that never ended was shown for no time.
    const std::int64_t duration = pauses_.back().duration_hundredths.value_or(0);
    // Into the animations first, which then let the picture before go: only
    // this one is kept while its file is compressed. The hidden phase is
    // scaled first and let go at once: it lives on in the animations alone.
    {
        SharedPicture hidden_shown = hidden ? animated(hidden) : nullptr;
        hidden.reset();
        const SharedPicture shown = animated(picture);
        for (Animation& animation : animations_) {
            naming_animation(animation, [&](ShowAnimation& a) {
                if (hidden_shown) {
                    a.add_blinking(shown, hidden_shown, duration);
                } else {
                    a.add(shown, duration);
                }
            });
        }
    }
    write_picture(directory_ / pauses_.back().file, *picture);
}

SharedPicture Recorder::animated(const SharedPicture& picture) const {
    if (aspect_ == AnimationAspect::square_pixels) return picture;
    return std::make_shared<const PackedPicture>(
        PackedPicture::scaled(*picture, animation_width_px, animation_height_px_4_3));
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
