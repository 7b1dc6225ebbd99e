#include "recording/transcript.h"

#include <cstdio>
#include <numeric>
#include <span>

#include "host/output_file.h"

namespace torveld::recording {

namespace {

// A caption's text is markup: its three markup characters written as
// character references.
std::string escaped_for_captions(const std::string& line) {
    std::string out;
    for (const char c : line) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    host::write_output_file(path, std::as_bytes(std::span(text)));
}

}  // namespace

std::string format_cue_time(std::int64_t hundredths) {
    constexpr std::int64_t per_second = 100, per_minute = 60 * per_second, per_hour = 60 * per_minute;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(hundredths / per_hour),
                  static_cast<long long>(hundredths / per_minute % 60),
                  static_cast<long long>(hundredths / per_second % 60),
                  static_cast<long long>(hundredths % per_second * 10));
    return text;
}

void Transcript::text_appears(const ShownText& text) {
    Moment moment{durations_.size(), text.new_page, {}};
    for (const TextLine& line : text.new_lines) moment.lines.push_back(line.text);
    // A moment that neither starts a page nor brings a line changes nothing.
    if (moment.new_page || !moment.lines.empty()) moments_.push_back(std::move(moment));
}

void Transcript::pause_begins() { durations_.push_back(0); }

void Transcript::pause_ends(std::int64_t duration_hundredths) {
    if (!durations_.empty()) durations_.back() = duration_hundredths;
}

std::int64_t Transcript::start_of(std::size_t pause) const {
    return std::accumulate(durations_.begin(), durations_.begin() + static_cast<std::ptrdiff_t>(pause),
                           std::int64_t{0});
}

std::int64_t Transcript::page_end(std::size_t index, std::int64_t final_hold_hundredths) const {
    for (std::size_t later = index + 1; later < moments_.size(); ++later) {
        if (moments_[later].new_page) return start_of(moments_[later].pause);
    }
    return start_of(durations_.size()) + final_hold_hundredths;
}

std::string Transcript::transcript() const {
    std::string text;
    bool page_begins = false;
    for (const Moment& moment : moments_) {
        page_begins = page_begins || moment.new_page;
        if (moment.lines.empty()) continue;
        // Each page after the first opens with an empty line.
        if (page_begins && !text.empty()) text += '\n';
        page_begins = false;
        const std::string time = format_cue_time(start_of(moment.pause));
        for (const std::string& line : moment.lines) text += time + "  " + line + '\n';
    }
    return text;
}

std::string Transcript::captions(std::int64_t final_hold_hundredths) const {
    std::string text = "WEBVTT\n";
    for (std::size_t i = 0; i < moments_.size(); ++i) {
        const Moment& moment = moments_[i];
        const std::int64_t start = start_of(moment.pause);
        const std::int64_t end = page_end(i, final_hold_hundredths);
        // A text that was gone before the video shows it has no caption.
        if (moment.lines.empty() || end <= start) continue;
        text += '\n' + format_cue_time(start) + " --> " + format_cue_time(end) + '\n';
        for (const std::string& line : moment.lines) text += escaped_for_captions(line) + '\n';
    }
    return text;
}

void Transcript::write(const std::filesystem::path& directory, std::int64_t final_hold_hundredths) const {
    write_text(directory / transcript_name, transcript());
    write_text(directory / captions_name, captions(final_hold_hundredths));
}

}  // namespace torveld::recording
