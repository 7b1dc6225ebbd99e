/*
 * Turns a terminal's textual answer, or a pair of environment strings, into a size with columns
 * first. Both ways go through the same strict number check, so one malformed or out-of-range part
 * rejects the whole size and nothing is half filled in.
 */
#include "backends/terminal/terminal_size.h"

#include <charconv>
#include <vector>

namespace torveld::platform::terminal {

namespace {

constexpr int largest = 9999;

// A whole number from 1 to largest, nothing else (no sign, no blank).
std::optional<int> count_of(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A minus sign does parse here, and the range check below then refuses it; "80x" fails because
    // end stops at the x.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() || text[0] == '+') return std::nullopt;
    if (value < 1 || value > largest) return std::nullopt;
    return value;
}

// The numbers between "ESC [" and the final byte, split at ';'.
std::optional<std::vector<int>> parameters_of(std::string_view answer, char final_byte) {
    // The length test also keeps size() - 3 below from wrapping round.
    if (answer.size() < 3 || !answer.starts_with("\x1b[") || answer.back() != final_byte) return std::nullopt;
    std::string_view rest = answer.substr(2, answer.size() - 3);
    std::vector<int> numbers;
    for (;;) {
        const std::size_t semicolon = rest.find(';');
        // Without a semicolon the count is npos, which takes all that is left; an empty piece, as
        // in "8;;80", refuses the answer.
        const std::optional<int> n = count_of(rest.substr(0, semicolon));
        if (!n) return std::nullopt;
        numbers.push_back(*n);
        if (semicolon == std::string_view::npos) return numbers;
        rest = rest.substr(semicolon + 1);
    }
}

}  // namespace

std::optional<TextSize> size_from_answer(std::string_view answer) {
    // Rows come before columns: ESC [ 8 ; 24 ; 80 t gives {80, 24}.
    if (const auto p = parameters_of(answer, 't'); p && p->size() == 3 && (*p)[0] == 8) {
        return TextSize{(*p)[2], (*p)[1]};
    }
    // A cursor position equals the size only when the cursor stands in the bottom right corner.
    if (const auto p = parameters_of(answer, 'R'); p && p->size() == 2) return TextSize{(*p)[1], (*p)[0]};
    return std::nullopt;
}

std::optional<TextSize> size_from_environment(const char* columns, const char* lines) {
    if (columns == nullptr || lines == nullptr) return std::nullopt;
    const std::optional<int> c = count_of(columns);
    const std::optional<int> r = count_of(lines);
    if (!c || !r) return std::nullopt;
    return TextSize{*c, *r};
}

}  // namespace torveld::platform::terminal
