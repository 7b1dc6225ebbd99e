// Scaling by coverage: the shares each axis gives, every picture row and
// column reaching the window in proportion to its size, exact words at whole
// scales, and parts that agree with the whole.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "nearest_reference.h"
#include "scaling/coverage_scale.h"
#include "scaling/nearest_scale.h"
#include "test_pictures.h"

namespace torveld::scaling {
namespace {

using test::noise_picture;

struct SpanCase {
    std::string name;
    int source_px;
    int destination_px;
    std::vector<std::vector<int>> expected;  // per destination pixel: its first source pixel, then the shares
};

std::vector<std::vector<int>> spans_of(const CoverageAxis& axis) {
    std::vector<std::vector<int>> out;
    for (int i = 0; i < axis.destination_px(); ++i) {
        const CoverageAxis::Span& span = axis.span(i);
        std::vector<int> entry{span.first};
        for (int k = 0; k < span.count; ++k) entry.push_back(axis.shares(span)[k]);
        out.push_back(entry);
    }
    return out;
}

TEST(CoverageAxis, EachDestinationPixelTakesTheSharesItCovers) {
    const std::vector<SpanCase> cases{
        {"same size", 3, 3, {{0, 256}, {1, 256}, {2, 256}}},
        {"doubled: each pixel whole", 2, 4, {{0, 256}, {0, 256}, {1, 256}, {1, 256}}},
        {"one and a half: the middle one split in halves", 2, 3, {{0, 256}, {0, 128, 128}, {1, 256}}},
        {"two thirds: a pixel and a half in each", 3, 2, {{0, 171, 85}, {1, 85, 171}}},
        {"halved", 4, 2, {{0, 128, 128}, {2, 128, 128}}},
        {"one pixel spread", 1, 3, {{0, 256}, {0, 256}, {0, 256}}},
        {"no source", 0, 2, {{0}, {0}}},
        {"no destination", 3, 0, {}},
    };
    for (const SpanCase& c : cases) {
        EXPECT_EQ(spans_of(CoverageAxis(c.source_px, c.destination_px)), c.expected) << c.name;
    }
}

// Every destination pixel's shares make a whole, and every source pixel
// reaches the destination with the share its size gives it (within the
// rounding of the two destination pixels it may split): none is dropped and
// none counts for more than another.
TEST(CoverageAxis, EverySourcePixelCountsInProportionToItsSize) {
    for (const auto& [source_px, destination_px] : std::vector<std::pair<int, int>>{
             {400, 540}, {480, 540}, {350, 540}, {720, 1067}, {400, 1016}, {480, 959}, {720, 300}, {480, 200},
             {400, 4320}, {350, 37}}) {
        const CoverageAxis axis(source_px, destination_px);
        std::vector<int> received(static_cast<std::size_t>(source_px));
        for (int i = 0; i < destination_px; ++i) {
            const CoverageAxis::Span& span = axis.span(i);
            int whole = 0;
            for (int k = 0; k < span.count; ++k) {
                whole += axis.shares(span)[k];
                received[static_cast<std::size_t>(span.first + k)] += axis.shares(span)[k];
            }
            ASSERT_EQ(whole, coverage_whole) << source_px << " to " << destination_px << ", pixel " << i;
        }
        const double due = static_cast<double>(coverage_whole) * destination_px / source_px;
        for (int j = 0; j < source_px; ++j) {
            EXPECT_NEAR(received[static_cast<std::size_t>(j)], due, 2.0)
                << source_px << " to " << destination_px << ", source pixel " << j;
        }
    }
}

std::vector<std::uint32_t> scaled_whole(const vga::IndexedImage& image, Size size) {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(size.width_px) * static_cast<std::size_t>(size.height_px));
    scale_covering(image, size, {0, 0, size.width_px, size.height_px}, words.data(),
                   static_cast<std::size_t>(size.width_px));
    return words;
}

TEST(ScaleCovering, AtWholeScalesItIsNearestSamplingExactly) {
    for (const auto& [picture, size] : std::vector<std::pair<Size, Size>>{
             {{720, 400}, {720, 400}}, {{720, 400}, {1440, 800}}, {{640, 350}, {1920, 1050}}, {{64, 48}, {512, 384}},
             // Whole along one axis only: that axis is still exact.
             {{640, 480}, {640, 960}}}) {
        const vga::IndexedImage image = noise_picture(picture, static_cast<unsigned>(size.width_px));
        const std::vector<std::uint32_t> ours = scaled_whole(image, size);
        std::vector<std::uint32_t> nearest(ours.size());
        test::scale_nearest(image, size, nearest.data(), static_cast<std::size_t>(size.width_px));
        int differing = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            differing += (ours[i] & 0xFFFFFFu) != nearest[i];
            EXPECT_EQ(ours[i] & opaque_word, opaque_word);
        }
        EXPECT_EQ(differing, 0) << picture.width_px << "x" << picture.height_px << " to " << size.width_px << "x"
                                << size.height_px;
    }
}

// A one-pixel white line on black, in each row in turn (each column in turn,
// for the other axis): at any scale it shows, and with the same weight
// wherever it is, so no row of text loses a line of its letters and no line
// looks thicker than another.
TEST(ScaleCovering, AOnePixelLineShowsAlikeInEveryRowAndColumn) {
    const auto brightness_of_line = [](Size picture, Size size, int line, bool row) {
        vga::IndexedImage image;
        image.width_px = picture.width_px;
        image.height_px = picture.height_px;
        image.pixels.assign(static_cast<std::size_t>(picture.width_px * picture.height_px), 0);
        image.palette[15] = {255, 255, 255};
        for (int i = 0; i < (row ? picture.width_px : picture.height_px); ++i) {
            const int x = row ? i : line;
            const int y = row ? line : i;
            image.pixels[static_cast<std::size_t>(y * picture.width_px + x)] = 15;
        }
        const std::vector<std::uint32_t> words = scaled_whole(image, size);
        // Across the line, through the middle of the picture.
        long sum = 0;
        for (int i = 0; i < (row ? size.height_px : size.width_px); ++i) {
            const int x = row ? size.width_px / 2 : i;
            const int y = row ? i : size.height_px / 2;
            sum += words[static_cast<std::size_t>(y * size.width_px + x)] & 0xFF;
        }
        return sum;
    };
    struct Case {
        Size picture;
        Size size;
        bool rows;
    };
    for (const Case& c : std::vector<Case>{{{4, 400}, {4, 540}, true},
                                           {{4, 480}, {4, 959}, true},
                                           {{4, 350}, {4, 200}, true},
                                           {{720, 4}, {1067, 4}, false},
                                           {{720, 4}, {300, 4}, false}}) {
        const int lines = c.rows ? c.picture.height_px : c.picture.width_px;
        const double due = 255.0 * (c.rows ? static_cast<double>(c.size.height_px) / c.picture.height_px
                                           : static_cast<double>(c.size.width_px) / c.picture.width_px);
        for (int line = 0; line < lines; ++line) {
            const long shown = brightness_of_line(c.picture, c.size, line, c.rows);
            ASSERT_NEAR(static_cast<double>(shown), due, 3.0)
                << (c.rows ? "row " : "column ") << line << " of " << lines << " scaled to "
                << (c.rows ? c.size.height_px : c.size.width_px);
        }
    }
}

TEST(ScaleCovering, PartsGiveTheWordsOfTheWhole) {
    const Size picture{720, 400};
    const Size size{1067, 800};
    const vga::IndexedImage image = noise_picture(picture, 7);
    const std::vector<std::uint32_t> whole = scaled_whole(image, size);
    constexpr std::uint32_t untouched = 0x12345678u;
    for (const Rect part : {Rect{0, 0, 1067, 800}, Rect{100, 37, 1, 1}, Rect{533, 0, 40, 800}, Rect{1000, 790, 67, 10},
                            Rect{1, 1, 3, 500}}) {
        const std::size_t pitch = static_cast<std::size_t>(part.width_px) + 5;
        std::vector<std::uint32_t> words(pitch * static_cast<std::size_t>(part.height_px), untouched);
        scale_covering(image, size, part, words.data(), pitch);
        int differing = 0;
        for (int y = 0; y < part.height_px; ++y) {
            for (int x = 0; x < part.width_px; ++x) {
                differing += words[static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x)] !=
                             whole[static_cast<std::size_t>((part.y + y) * size.width_px + part.x + x)];
            }
            // Beyond the part's width, in the pitch, nothing is written.
            EXPECT_EQ(words[static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(part.width_px)], untouched);
        }
        EXPECT_EQ(differing, 0) << part.x << "," << part.y << " " << part.width_px << "x" << part.height_px;
    }
}

// A screen-like picture: bands of one colour, rows repeated, rows that
// differ from the row above by a pixel, runs of one colour across the
// columns and a noisy patch, so that every way a row or a column may be
// made shows.
vga::IndexedImage banded_picture(Size size) {
    vga::IndexedImage image = noise_picture(size, 11);
    for (int y = 0; y < size.height_px; ++y) {
        for (int x = 0; x < size.width_px; ++x) {
            std::uint8_t& p = image.pixels[static_cast<std::size_t>(y * size.width_px + x)];
            const bool noisy = x >= size.width_px / 2 && y >= size.height_px / 2 && y < size.height_px * 3 / 4;
            if (noisy) continue;
            if (y % 16 < 5) p = 1;                                                // bands of one colour
            else if (y % 16 < 11) p = static_cast<std::uint8_t>((x / 7) % 16);    // runs, rows repeated
            else p = static_cast<std::uint8_t>(((x + y) / 3) % 16);               // each row unlike the last
            if (y % 16 == 9 && x == size.width_px / 3) p = 15;                    // one pixel off the row above
        }
    }
    return image;
}

// Each window pixel straight from its definition: the sum over both axes'
// shares of every picture pixel it covers, rounded once.
std::uint32_t reference_word(const vga::IndexedImage& image, const CoverageAxis& columns, const CoverageAxis& rows,
                             int x, int y) {
    const CoverageAxis::Span& row = rows.span(y);
    const CoverageAxis::Span& column = columns.span(x);
    std::uint32_t sum[3] = {0, 0, 0};
    for (int j = 0; j < row.count; ++j) {
        for (int i = 0; i < column.count; ++i) {
            const std::uint32_t share = std::uint32_t{rows.shares(row)[j]} * columns.shares(column)[i];
            const platform::Rgb c = image.palette[image.pixels[static_cast<std::size_t>(
                (row.first + j) * image.width_px + column.first + i)]];
            sum[0] += share * c.r;
            sum[1] += share * c.g;
            sum[2] += share * c.b;
        }
    }
    const auto round = [](std::uint32_t v) { return (v + 32768u) >> 16; };
    return opaque_word | round(sum[0]) << 16 | round(sum[1]) << 8 | round(sum[2]);
}

struct ScaleCase {
    std::string name;
    Size picture;
    Size size;
    Rect changed;  // picture pixels changed
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

class PartialScaling : public ::testing::TestWithParam<ScaleCase> {};

// The whole picture scaled is each window pixel's definition, whatever
// shortcut a row or a column takes.
TEST_P(PartialScaling, TheWholeIsEachPixelsSumOfShares) {
    const ScaleCase& c = GetParam();
    for (const vga::IndexedImage& image : {banded_picture(c.picture), noise_picture(c.picture, 3)}) {
        const std::vector<std::uint32_t> whole = scaled_whole(image, c.size);
        const CoverageAxis columns(c.picture.width_px, c.size.width_px);
        const CoverageAxis rows(c.picture.height_px, c.size.height_px);
        int differing = 0;
        for (int y = 0; y < c.size.height_px; ++y) {
            for (int x = 0; x < c.size.width_px; ++x) {
                differing += whole[static_cast<std::size_t>(y * c.size.width_px + x)] !=
                             reference_word(image, columns, rows, x, y);
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

// A change scaled alone, over the part covered_part names for it, gives the
// words of the whole changed picture scaled, there; outside the part the
// whole is as it was before the change.
TEST_P(PartialScaling, TheChangedPartAloneEqualsTheWholeThere) {
    const ScaleCase& c = GetParam();
    const vga::IndexedImage before = banded_picture(c.picture);
    vga::IndexedImage after = before;
    for (int y = c.changed.y; y < c.changed.y + c.changed.height_px; ++y) {
        for (int x = c.changed.x; x < c.changed.x + c.changed.width_px; ++x) {
            std::uint8_t& p = after.pixels[static_cast<std::size_t>(y * c.picture.width_px + x)];
            p = static_cast<std::uint8_t>((p + 5 + x % 3) % 16);
        }
    }
    const std::vector<std::uint32_t> was = scaled_whole(before, c.size);
    const std::vector<std::uint32_t> whole = scaled_whole(after, c.size);
    const Rect part = covered_part(c.picture, c.size, c.changed);
    ASSERT_GT(part.width_px, 0);
    // The part with its one-pixel margin where a fractional scale blends
    // across the change's edge, and no more: within a scaled picture pixel
    // and one.
    std::vector<std::uint32_t> words = was;
    scale_covering(after, c.size, part, words.data() + part.y * c.size.width_px + part.x,
                   static_cast<std::size_t>(c.size.width_px));
    int differing = 0;
    for (std::size_t i = 0; i < words.size(); ++i) differing += words[i] != whole[i];
    EXPECT_EQ(differing, 0) << "part " << part.x << "," << part.y << " " << part.width_px << "x" << part.height_px;
}

INSTANTIATE_TEST_SUITE_P(
    Scales, PartialScaling,
    ::testing::ValuesIn(std::vector<ScaleCase>{
        {"same_size", {96, 64}, {96, 64}, {10, 20, 9, 16}},
        {"doubled", {96, 64}, {192, 128}, {10, 20, 9, 16}},
        {"tripled_across", {96, 64}, {288, 64}, {95, 63, 1, 1}},
        {"text_to_1024x768", {720, 400}, {1024, 768}, {99, 30, 54, 16}},
        {"text_to_960x720", {720, 400}, {960, 720}, {0, 384, 720, 16}},
        {"map_to_1024x768", {640, 480}, {1024, 768}, {600, 200, 40, 16}},
        {"map_to_960x720", {640, 480}, {960, 720}, {0, 0, 1, 1}},
        {"screenshots_to_1024x768", {640, 350}, {1024, 768}, {8, 200, 417, 59}},
        {"screenshots_to_1067x800", {640, 350}, {1067, 800}, {320, 100, 3, 3}},
        {"map_shrunk_to_267x200", {640, 480}, {267, 200}, {320, 100, 30, 30}},
        {"text_shrunk_to_300x170", {720, 400}, {300, 170}, {0, 0, 720, 1}},
    }),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST(ScaleCovering, NothingIsWrittenForAnEmptyPictureOrPart) {
    constexpr std::uint32_t untouched = 0x12345678u;
    std::vector<std::uint32_t> words(16, untouched);
    scale_covering(vga::IndexedImage{}, {4, 4}, {0, 0, 4, 4}, words.data(), 4);
    scale_covering(noise_picture({2, 2}, 1), {4, 4}, {0, 0, 0, 4}, words.data(), 4);
    scale_covering(noise_picture({2, 2}, 1), {4, 4}, {4, 0, 2, 2}, words.data(), 4);
    scale_covering(noise_picture({2, 2}, 1), {0, 0}, {0, 0, 4, 4}, words.data(), 4);
    EXPECT_EQ(words, std::vector<std::uint32_t>(16, untouched));
}

// What changes in the window when picture pixels change is exactly the part
// covered_part names: nothing outside it, and all of it where the change
// makes every pixel that takes a share of them brighter.
TEST(CoveredPart, IsWhatChangesWhenThosePixelsChange) {
    struct Case {
        Size picture;
        Size size;
        Rect source;
    };
    for (const Case& c : std::vector<Case>{{{720, 400}, {1067, 800}, {99, 30, 54, 16}},
                                           {{720, 400}, {1440, 800}, {0, 0, 9, 16}},
                                           {{640, 480}, {1278, 959}, {639, 479, 1, 1}},
                                           {{640, 350}, {267, 200}, {320, 100, 3, 3}},
                                           {{720, 400}, {720, 540}, {0, 384, 720, 16}}}) {
        vga::IndexedImage image;
        image.width_px = c.picture.width_px;
        image.height_px = c.picture.height_px;
        image.pixels.assign(static_cast<std::size_t>(c.picture.width_px * c.picture.height_px), 0);
        image.palette[15] = {255, 255, 255};
        const std::vector<std::uint32_t> before = scaled_whole(image, c.size);
        for (int y = c.source.y; y < c.source.y + c.source.height_px; ++y) {
            for (int x = c.source.x; x < c.source.x + c.source.width_px; ++x) {
                image.pixels[static_cast<std::size_t>(y * c.picture.width_px + x)] = 15;
            }
        }
        const std::vector<std::uint32_t> after = scaled_whole(image, c.size);
        int left = c.size.width_px, top = c.size.height_px, right = -1, bottom = -1;
        for (int y = 0; y < c.size.height_px; ++y) {
            for (int x = 0; x < c.size.width_px; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * c.size.width_px + x);
                if (before[i] == after[i]) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        EXPECT_EQ(covered_part(c.picture, c.size, c.source), (Rect{left, top, right - left + 1, bottom - top + 1}))
            << c.source.x << "," << c.source.y << " scaled to " << c.size.width_px << "x" << c.size.height_px;
    }
    EXPECT_EQ(covered_part({720, 400}, {1067, 800}, {0, 0, 0, 0}), (Rect{}));
}

}  // namespace
}  // namespace torveld::scaling
