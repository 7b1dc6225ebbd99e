#include "sixel_reference/sixel_widen.h"

#include <charconv>
#include <cstdint>
#include <numeric>
#include <vector>

#include "backends/terminal/picture_error.h"

namespace torveld::platform::terminal {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sixel(char c) { return c >= '?' && c <= '~'; }

// A run of one sixel, written as libsixel writes runs: '!' and the count
// from four up, else the sixel repeated.
struct Run {
    char sixel = 0;
    std::int64_t count = 0;
    void flush(std::string& out) {
        if (count > 3) {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
            out += '!';
            out.append(digits, end);
            out += sixel;
        } else {
            out.append(static_cast<std::size_t>(count), sixel);
        }
        count = 0;
    }
};

class Widener {
public:
    Widener(std::string& out, std::string_view in, std::span<const int> counts) : out_(out), in_(in) {
        starts_.resize(counts.size() + 1, 0);
        std::partial_sum(counts.begin(), counts.end(), starts_.begin() + 1,
                         [](std::int64_t a, int b) { return a + b; });
    }

    void run() {
        header();
        while (at_ < in_.size()) {
            const char c = in_[at_];
            if (c == '#') {
                colour();
            } else if (c == '!') {
                ++at_;
                const std::int64_t n = number();
                if (at_ >= in_.size() || !is_sixel(in_[at_])) fail();
                add(in_[at_++], n);
            } else if (is_sixel(c)) {
                add(c, 1);
                ++at_;
            } else if (c == '$' || c == '-') {
                pending_.flush(out_);
                out_ += c;
                column_ = 0;
                ++at_;
            } else if (c == '\x1b') {
                // The string's end.
                pending_.flush(out_);
                out_.append(in_.substr(at_));
                return;
            } else {
                fail();
            }
        }
        pending_.flush(out_);
    }

private:
    [[noreturn]] static void fail() { throw PictureError("cannot widen sixels that libsixel did not write"); }

    std::int64_t number() {
        std::int64_t n = 0;
        const std::size_t from = at_;
        while (at_ < in_.size() && is_digit(in_[at_])) n = n * 10 + (in_[at_++] - '0');
        if (at_ == from || n > (std::int64_t{1} << 40)) fail();
        return n;
    }

    // The introducer up to 'q', then the raster attributes with the width
    // made the widened one.
    void header() {
        const std::size_t q = in_.find('q');
        if (q == std::string_view::npos || !in_.starts_with("\x1bP")) fail();
        out_.append(in_.substr(0, q + 1));
        at_ = q + 1;
        if (at_ >= in_.size() || in_[at_] != '"') return;
        ++at_;
        const std::int64_t pan = number();
        if (at_ >= in_.size() || in_[at_++] != ';') fail();
        const std::int64_t pad = number();
        if (at_ >= in_.size() || in_[at_++] != ';') fail();
        number();
        if (at_ >= in_.size() || in_[at_++] != ';') fail();
        const std::int64_t height = number();
        out_ += '"' + std::to_string(pan) + ';' + std::to_string(pad) + ';' + std::to_string(starts_.back()) + ';' +
                std::to_string(height);
    }

    // A register's definition ("#3;2;67;0;0") or choice ("#3"), as it is.
    void colour() {
        pending_.flush(out_);
        const std::size_t from = at_++;
        while (at_ < in_.size() && (is_digit(in_[at_]) || in_[at_] == ';')) ++at_;
        out_.append(in_.substr(from, at_ - from));
    }

    // n sixels from the current column, each as many times as its column's count.
    void add(char sixel, std::int64_t n) {
        if (n > static_cast<std::int64_t>(starts_.size()) - 1 - column_) fail();
        const std::int64_t widened = starts_[static_cast<std::size_t>(column_ + n)] - starts_[static_cast<std::size_t>(column_)];
        column_ += n;
        if (pending_.count > 0 && pending_.sixel != sixel) pending_.flush(out_);
        pending_.sixel = sixel;
        pending_.count += widened;
    }

    std::string& out_;
    std::string_view in_;
    std::size_t at_ = 0;
    std::vector<std::int64_t> starts_;  // the widened column where each column starts
    std::int64_t column_ = 0;
    Run pending_;
};

}  // namespace

void append_widened_sixels(std::string& out, std::string_view sixels, std::span<const int> counts) {
    Widener(out, sixels, counts).run();
}

}  // namespace torveld::platform::terminal
