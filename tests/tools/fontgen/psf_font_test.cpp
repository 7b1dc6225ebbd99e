// The PSF1 reader of the glyph generator, on small fonts built here.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "psf_font.h"

namespace torveld::fontgen {
namespace {

constexpr int height = 2;

// A 256-glyph font of 2 rows: glyph g has rows {g, g}. `table` gives each
// glyph's Unicode entry (without the 0xFFFF end); glyphs past it get none.
std::vector<std::uint8_t> make_font(const std::vector<std::vector<std::uint16_t>>& table) {
    std::vector<std::uint8_t> bytes{0x36, 0x04, 0x02, height};
    for (int g = 0; g < 256; ++g) bytes.insert(bytes.end(), height, static_cast<std::uint8_t>(g));
    for (std::size_t g = 0; g < 256; ++g) {
        if (g < table.size()) {
            for (const std::uint16_t v : table[g]) {
                bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
                bytes.push_back(static_cast<std::uint8_t>(v >> 8));
            }
        }
        bytes.push_back(0xFF);
        bytes.push_back(0xFF);
    }
    return bytes;
}

std::vector<std::uint8_t> rows(std::uint8_t g) { return std::vector<std::uint8_t>(height, g); }

std::optional<std::vector<std::uint8_t>> lookup(const PsfFont& font, char32_t c) {
    const auto found = font.glyph_drawn_for(c);
    if (!found) return std::nullopt;
    return std::vector<std::uint8_t>(found->begin(), found->end());
}

TEST(PsfFont, TakesOnlyTheCharacterEachGlyphWasDrawnFor) {
    const PsfFont font = PsfFont::parse(make_font({
                                            {0x0041, 0x0391},  // glyph 0: A, also standing in for Alpha
                                            {0x2500, 0x2550},  // glyph 1: single line, standing in for double
                                            {0x2550},          // glyph 2: the double line itself
                                            {0x0041},          // glyph 3: a second A, not taken
                                        }),
                                        "test.psf");
    EXPECT_EQ(font.height_px(), height);
    EXPECT_EQ(font.glyph_count(), 256);
    EXPECT_EQ(lookup(font, U'A'), rows(0));
    EXPECT_EQ(lookup(font, 0x2500), rows(1));
    EXPECT_EQ(lookup(font, 0x2550), rows(2));
    EXPECT_EQ(lookup(font, 0x0391), std::nullopt);
    EXPECT_EQ(lookup(font, U'B'), std::nullopt);
}

TEST(PsfFont, SkipsCombiningSequences) {
    // Glyph 0 has only a sequence (e with a combining acute); glyph 1 names
    // its own character before its sequences.
    const PsfFont font = PsfFont::parse(make_font({{0xFFFE, 0x0065, 0x0301}, {0x00E9, 0xFFFE, 0x0065, 0x0301}}),
                                        "test.psf");
    EXPECT_EQ(lookup(font, 0x00E9), rows(1));
    EXPECT_EQ(lookup(font, 0x0065), std::nullopt);
    EXPECT_EQ(lookup(font, 0x0301), std::nullopt);
}

TEST(PsfFont, RejectsMalformedFonts) {
    const std::vector<std::uint8_t> good = make_font({{0x0041}});
    auto with = [&good](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases{
        {"no PSF1 header", {0x36}},
        {"no PSF1 header", with(0, 0x72)},
        {"no Unicode table", with(2, 0x00)},
        {"glyph height 0", with(3, 0)},
        {"glyphs cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 100)},
        {"Unicode table cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
    };
    for (const auto& [cause, bytes] : cases) {
        try {
            PsfFont::parse(bytes, "bad.psf");
            ADD_FAILURE() << "accepted a font with " << cause;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "bad.psf: not a usable PSF1 font: " + cause);
        }
    }
}

TEST(PsfFont, ReadsTheConsoleFontsAndNamesAMissingFile) {
    const PsfFont font = read_psf_file("/usr/share/consolefonts/Uni2-VGA16.psf.gz");
    EXPECT_EQ(font.name(), "Uni2-VGA16.psf.gz");
    EXPECT_EQ(font.height_px(), 16);
    EXPECT_EQ(font.glyph_count(), 512);
    EXPECT_TRUE(font.glyph_drawn_for(U'A').has_value());
    try {
        read_psf_file("/nonexistent/font.psf.gz");
        ADD_FAILURE() << "read a missing file";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "/nonexistent/font.psf.gz: cannot open: No such file or directory");
    }
}

}  // namespace
}  // namespace torveld::fontgen
