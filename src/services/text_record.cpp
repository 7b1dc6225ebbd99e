#include "services/text_record.h"

#include <algorithm>

#include "pc/charset/cp437.h"

namespace torveld {

namespace {

// Blanks and the characters that draw frames and shadings (box drawing and
// block elements) carry no words: a reader skips them at the ends of a line.
bool is_blank_or_frame(char32_t c) {
    constexpr char32_t box_drawing_first = 0x2500;
    constexpr char32_t block_elements_last = 0x259F;
    constexpr char32_t no_break_space = 0x00A0;
    return c == U' ' || c == no_break_space || (c >= box_drawing_first && c <= block_elements_last);
}

std::uint8_t code_at(const platform::Frame& frame, int row, int column) {
    const auto index = static_cast<std::size_t>((row - 1) * frame.columns + (column - 1));
    if (frame.is_text()) return frame.cells[index].code;
    const platform::PrintedGlyph& printed = frame.printed[index];
    return printed.code == platform::PrintedGlyph::none ? std::uint8_t{32} : static_cast<std::uint8_t>(printed.code);
}

// Whether two stretches of one row overlap or meet.
bool touch(int first_a, int last_a, int first_b, int last_b) { return first_a <= last_b + 1 && first_b <= last_a + 1; }

}  // namespace

TextLine read_text_line(const platform::Frame& frame, int row, int first_column, int last_column) {
    int first = std::max(first_column, 1);
    int last = std::min(last_column, frame.columns);
    while (first <= last && is_blank_or_frame(charset::cp437_to_unicode(code_at(frame, row, first)))) ++first;
    while (last >= first && is_blank_or_frame(charset::cp437_to_unicode(code_at(frame, row, last)))) --last;
    TextLine line{row, first, {}};
    for (int column = first; column <= last; ++column) line.text += charset::cp437_to_utf8(code_at(frame, row, column));
    return line;
}

TextRecord::TextRecord() { runs_.reserve(max_runs); }

void TextRecord::character_put(int row, int column) {
    // Most characters continue the run printed last.
    if (!runs_.empty()) {
        Run& last = runs_.back();
        if (last.row == row && column >= last.first_column && column <= last.last_column + 1) {
            last.last_column = std::max(last.last_column, column);
            merge_into(runs_.size() - 1);
            return;
        }
    }
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        Run& run = runs_[i];
        if (run.row == row && touch(run.first_column, run.last_column, column, column)) {
            run.first_column = std::min(run.first_column, column);
            run.last_column = std::max(run.last_column, column);
            merge_into(i);
            return;
        }
    }
    // Never past the room taken at the start (which no screen fills).
    if (runs_.size() < runs_.capacity()) runs_.push_back({row, column, column});
}

void TextRecord::merge_into(std::size_t index) {
    // The run that was begun first keeps the place of the joined ones.
    for (std::size_t i = 0; i < runs_.size();) {
        if (i == index || runs_[i].row != runs_[index].row ||
            !touch(runs_[i].first_column, runs_[i].last_column, runs_[index].first_column,
                   runs_[index].last_column)) {
            ++i;
            continue;
        }
        const std::size_t kept = std::min(i, index);
        const std::size_t gone = std::max(i, index);
        runs_[kept].first_column = std::min(runs_[kept].first_column, runs_[gone].first_column);
        runs_[kept].last_column = std::max(runs_[kept].last_column, runs_[gone].last_column);
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(gone));
        index = kept;
        i = 0;
    }
}

void TextRecord::scrolled(int bottom_row) {
    std::erase_if(runs_, [](const Run& run) { return run.row == 1; });
    for (Run& run : runs_) {
        if (run.row <= bottom_row) --run.row;
    }
}

void TextRecord::cleared() {
    runs_.clear();
    cleared_ = true;
}

ShownText TextRecord::take(const platform::Frame& frame) {
    ShownText shown;
    shown.new_page = cleared_;
    for (const Run& run : runs_) {
        TextLine line = read_text_line(frame, run.row, run.first_column, run.last_column);
        if (!line.text.empty()) shown.new_lines.push_back(std::move(line));
    }
    for (int row = 1; row <= frame.rows; ++row) {
        TextLine line = read_text_line(frame, row, 1, frame.columns);
        if (!line.text.empty()) shown.page.push_back(std::move(line));
    }
    forget();
    return shown;
}

void TextRecord::forget() {
    runs_.clear();
    cleared_ = false;
}

}  // namespace torveld
