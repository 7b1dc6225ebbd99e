#include "scaling/coverage_scale.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace torveld::scaling {

namespace {

// A colour's channels summed over one axis's shares: at most 255 * 256.
struct Channels {
    std::uint16_t r = 0;
    std::uint16_t g = 0;
    std::uint16_t b = 0;
};

// Rounds a sum over both axes' shares (256 * 256 in all) to a channel.
constexpr std::uint32_t channel(std::uint32_t sum) { return (sum + coverage_whole * coverage_whole / 2) >> 16; }

std::uint32_t word(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return opaque_word | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// The rows of the picture scaled along the horizontal axis, for the columns
// of one part, kept while the rows below them need them. The rows a
// destination row takes follow on from those of the row before it, so a
// ring of one more row than the widest span holds all that are still needed.
class ScaledRows {
public:
    ScaledRows(const vga::IndexedImage& image, const CoverageAxis& columns, int first_column, int width, int ring)
        : image_(image), columns_(columns), first_column_(first_column), width_(width),
          rows_(static_cast<std::size_t>(ring), std::vector<Channels>(static_cast<std::size_t>(width))),
          tags_(static_cast<std::size_t>(ring), -1) {
        for (std::size_t i = 0; i < colours_.size(); ++i) {
            const platform::Rgb c = image.palette[i];
            colours_[i] = {c.r, c.g, c.b};
        }
    }

    const Channels* row(int source_row) {
        const std::size_t slot = static_cast<std::size_t>(source_row) % rows_.size();
        if (tags_[slot] != source_row) {
            fill(rows_[slot], source_row);
            tags_[slot] = source_row;
        }
        return rows_[slot].data();
    }

private:
    void fill(std::vector<Channels>& out, int source_row) const {
        const std::uint8_t* source =
            image_.pixels.data() + static_cast<std::size_t>(source_row) * static_cast<std::size_t>(image_.width_px);
        for (int x = 0; x < width_; ++x) {
            const CoverageAxis::Span& span = columns_.span(first_column_ + x);
            const std::uint16_t* shares = columns_.shares(span);
            if (span.count == 1) {
                const Channels& c = colours_[source[span.first] & 0x0F];
                out[static_cast<std::size_t>(x)] = {static_cast<std::uint16_t>(c.r * coverage_whole),
                                                    static_cast<std::uint16_t>(c.g * coverage_whole),
                                                    static_cast<std::uint16_t>(c.b * coverage_whole)};
                continue;
            }
            std::uint32_t r = 0;
            std::uint32_t g = 0;
            std::uint32_t b = 0;
            for (int k = 0; k < span.count; ++k) {
                const Channels& c = colours_[source[span.first + k] & 0x0F];
                r += shares[k] * std::uint32_t{c.r};
                g += shares[k] * std::uint32_t{c.g};
                b += shares[k] * std::uint32_t{c.b};
            }
            out[static_cast<std::size_t>(x)] = {static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(g),
                                                static_cast<std::uint16_t>(b)};
        }
    }

    const vga::IndexedImage& image_;
    const CoverageAxis& columns_;
    int first_column_;
    int width_;
    std::array<Channels, 16> colours_{};
    std::vector<std::vector<Channels>> rows_;
    std::vector<int> tags_;
};

Rect clipped(Rect part, Size size) {
    const int left = std::max(part.x, 0);
    const int top = std::max(part.y, 0);
    const int right = std::min(part.x + part.width_px, size.width_px);
    const int bottom = std::min(part.y + part.height_px, size.height_px);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

// The source columns [first, end) that the part's columns take shares of.
struct SourceColumns {
    int first = 0;
    int end = 0;
};

SourceColumns source_columns(const CoverageAxis& columns, Rect part) {
    SourceColumns taken{columns.span(part.x).first, 0};
    for (int x = part.x; x < part.x + part.width_px; ++x) {
        const CoverageAxis::Span& span = columns.span(x);
        if (span.count > 0) taken.end = std::max(taken.end, span.first + span.count);
    }
    taken.end = std::max(taken.end, taken.first);
    return taken;
}

// Whether two source rows hold the same pixels in the columns taken.
bool same_pixels(const vga::IndexedImage& image, SourceColumns taken, int a, int b) {
    if (a == b) return true;
    const std::uint8_t* row_a = image.pixels.data() + static_cast<std::size_t>(a) * static_cast<std::size_t>(image.width_px);
    const std::uint8_t* row_b = image.pixels.data() + static_cast<std::size_t>(b) * static_cast<std::size_t>(image.width_px);
    return std::memcmp(row_a + taken.first, row_b + taken.first, static_cast<std::size_t>(taken.end - taken.first)) == 0;
}

}  // namespace

CoverageAxis::CoverageAxis(int source_px, int destination_px)
    : spans_(static_cast<std::size_t>(std::max(destination_px, 0))) {
    if (source_px <= 0 || destination_px <= 0) return;
    // In units of 1 / (source_px * destination_px) of the axis, destination
    // pixel i covers [i * S, (i + 1) * S) and source pixel j [j * D, (j + 1) * D).
    const std::int64_t s = source_px;
    const std::int64_t d = destination_px;
    for (std::int64_t i = 0; i < d; ++i) {
        const std::int64_t begin = i * s;
        const std::int64_t end = begin + s;
        const std::int64_t first = begin / d;
        const std::int64_t last = std::min((end + d - 1) / d, s) - 1;
        Span& span = spans_[static_cast<std::size_t>(i)];
        span.shares_at = static_cast<int>(shares_.size());
        // Each share rounded from the running sum, so that they add up to
        // exactly the whole.
        std::int64_t covered = 0;
        std::int64_t given = 0;
        for (std::int64_t j = first; j <= last; ++j) {
            covered += std::min(end, (j + 1) * d) - std::max(begin, j * d);
            const std::int64_t due = (covered * coverage_whole + s / 2) / s;
            const auto share = static_cast<std::uint16_t>(due - given);
            given = due;
            if (share == 0 && span.count == 0) continue;
            if (span.count == 0) span.first = static_cast<int>(j);
            shares_.push_back(share);
            ++span.count;
        }
        // Trailing shares that came to nothing.
        while (span.count > 0 && shares_.back() == 0) {
            shares_.pop_back();
            --span.count;
        }
        widest_ = std::max(widest_, span.count);
    }
}

bool CoverageAxis::same_span(int a, int b) const {
    const Span& x = span(a);
    const Span& y = span(b);
    return x.first == y.first && x.count == y.count &&
           std::equal(shares(x), shares(x) + x.count, shares(y));
}

std::pair<int, int> CoverageAxis::reached_by(int from, int to) const {
    int first = -1;
    int last = -1;
    for (int i = 0; i < destination_px(); ++i) {
        const Span& s = span(i);
        if (s.count > 0 && s.first < to && s.first + s.count > from) {
            if (first < 0) first = i;
            last = i;
        }
    }
    if (first < 0) return {0, 0};
    return {first, last + 1};
}

void scale_covering(const vga::IndexedImage& image, Size size, Rect part, std::uint32_t* pixels,
                    std::size_t pitch_px) {
    part = clipped(part, size);
    if (part.width_px == 0 || image.width_px <= 0 || image.height_px <= 0) return;
    const CoverageAxis columns(image.width_px, size.width_px);
    const CoverageAxis rows(image.height_px, size.height_px);
    ScaledRows scaled(image, columns, part.x, part.width_px, rows.widest_span() + 1);
    const std::size_t row_bytes = static_cast<std::size_t>(part.width_px) * sizeof(std::uint32_t);
    // A blended row's sums, channels apart, before they are packed.
    std::vector<std::array<std::uint32_t, 3>> sums(static_cast<std::size_t>(part.width_px));
    const SourceColumns taken = source_columns(columns, part);
    // The last row written from one source row alone, and that row: a row
    // whose source row holds the same pixels shows the same.
    const std::uint32_t* plain_out = nullptr;
    int plain_source = -1;
    for (int y = 0; y < part.height_px; ++y) {
        std::uint32_t* out = pixels + static_cast<std::size_t>(y) * pitch_px;
        // A row that takes what the row above took shows the same.
        if (y > 0 && rows.same_span(part.y + y, part.y + y - 1)) {
            std::memcpy(out, out - pitch_px, row_bytes);
            continue;
        }
        const CoverageAxis::Span& span = rows.span(part.y + y);
        const std::uint16_t* shares = rows.shares(span);
        // Between two rows of the same pixels, a row shows that row alone.
        const bool one_row =
            span.count == 1 || (span.count == 2 && same_pixels(image, taken, span.first, span.first + 1));
        if (one_row) {
            if (plain_out != nullptr && same_pixels(image, taken, plain_source, span.first)) {
                std::memcpy(out, plain_out, row_bytes);
                continue;
            }
            plain_out = out;
            plain_source = span.first;
            const Channels* row = scaled.row(span.first);
            for (int x = 0; x < part.width_px; ++x) {
                const Channels& c = row[x];
                out[x] = word(c.r * std::uint32_t{coverage_whole}, c.g * std::uint32_t{coverage_whole},
                              c.b * std::uint32_t{coverage_whole});
            }
            continue;
        }
        if (span.count == 2) {
            // Between two rows, as most blended rows of a scale up are.
            const Channels* upper = scaled.row(span.first);
            const Channels* lower = scaled.row(span.first + 1);
            const std::uint32_t a = shares[0];
            const std::uint32_t b = shares[1];
            for (int x = 0; x < part.width_px; ++x) {
                out[x] = word(a * upper[x].r + b * lower[x].r, a * upper[x].g + b * lower[x].g,
                              a * upper[x].b + b * lower[x].b);
            }
            continue;
        }
        std::fill(sums.begin(), sums.end(), std::array<std::uint32_t, 3>{});
        for (int k = 0; k < span.count; ++k) {
            const Channels* row = scaled.row(span.first + k);
            const std::uint32_t share = shares[k];
            for (int x = 0; x < part.width_px; ++x) {
                std::array<std::uint32_t, 3>& sum = sums[static_cast<std::size_t>(x)];
                sum[0] += share * row[x].r;
                sum[1] += share * row[x].g;
                sum[2] += share * row[x].b;
            }
        }
        for (int x = 0; x < part.width_px; ++x) {
            const std::array<std::uint32_t, 3>& sum = sums[static_cast<std::size_t>(x)];
            out[x] = word(sum[0], sum[1], sum[2]);
        }
    }
}

Rect covered_part(Size picture, Size size, Rect source) {
    const CoverageAxis columns(picture.width_px, size.width_px);
    const CoverageAxis rows(picture.height_px, size.height_px);
    const auto [left, right] = columns.reached_by(source.x, source.x + source.width_px);
    const auto [top, bottom] = rows.reached_by(source.y, source.y + source.height_px);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace torveld::scaling
