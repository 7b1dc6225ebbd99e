// The path language: a command string of colour changes and moves, read from
// left to right, each move starting at the GraphicsCursor.
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "services/boxes.h"
#include "services/drawing.h"

namespace torveld {

namespace {

constexpr int max_number_digits = 4;

// Reads the items of a command string: command letters and their numbers.
class PathReader {
public:
    explicit PathReader(std::string_view text) : text_(text) {}

    // The next command character, upper-cased; nothing at the end.
    std::optional<char> command() {
        skip_blanks();
        if (at_ == text_.size()) return std::nullopt;
        char c = text_[at_++];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return c;
    }

    // The decimal number of one to four digits that follows, if there is one.
    // A fifth digit is left for the next command, where it is unexpected.
    std::optional<int> number() {
        skip_blanks();
        int value = 0;
        int digits = 0;
        while (digits < max_number_digits && at_ < text_.size() && is_digit(text_[at_])) {
            value = value * 10 + (text_[at_++] - '0');
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        return value;
    }

private:
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    void skip_blanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

struct MoveStep {
    int dx;
    int dy;
};

// The one-pixel step of a move command, or nothing for another letter.
std::optional<MoveStep> move_step(char command) {
    switch (command) {
        case 'U': return MoveStep{0, -1};
        case 'D': return MoveStep{0, 1};
        case 'L': return MoveStep{-1, 0};
        case 'R': return MoveStep{1, 0};
        default: return std::nullopt;
    }
}

bool fits_coordinate(int value) {
    return value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max();
}

}  // namespace

void Drawing::draw_path(std::string_view commands, CallSite site) {
    ScreenState& state = graphics_state(site);
    state.changed();
    PathReader reader(commands);
    bool next_move_draws = true;
    while (const std::optional<char> command = reader.command()) {
        if (*command == 'B') {
            next_move_draws = false;
            continue;
        }
        if (*command == 'C') {
            const std::optional<int> colour = reader.number();
            if (!colour) fail(failure_, error::illegal_function_call, site);
            state.drawing_colour = drawn_colour(*colour);
            continue;
        }
        const std::optional<MoveStep> step = move_step(*command);
        if (!step) fail(failure_, error::illegal_function_call, site);
        const int distance = reader.number().value_or(1);
        const GraphicsCursor from = state.graphics_cursor;
        const int to_x = from.x + step->dx * distance;
        const int to_y = from.y + step->dy * distance;
        if (!fits_coordinate(to_x) || !fits_coordinate(to_y)) fail(failure_, error::overflow, site);
        if (next_move_draws) raster::draw_line(state, {from.x, from.y, to_x, to_y}, state.drawing_colour);
        state.graphics_cursor = {static_cast<std::int16_t>(to_x), static_cast<std::int16_t>(to_y)};
        next_move_draws = true;
    }
}

}  // namespace torveld
