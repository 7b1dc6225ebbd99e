// A PC screen font in the PSF1 format of the Linux console, optionally
// gzip-compressed: glyphs 8 pixels wide, one byte per pixel row, and a table
// that tells which Unicode characters each glyph shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace torveld::fontgen {

class PsfFont {
public:
    // Parses the bytes of a PSF1 font (already uncompressed). `name` only
    // labels error messages. Throws std::runtime_error on a malformed font or
    // one without a Unicode table.
    static PsfFont parse(std::span<const std::uint8_t> bytes, const std::string& name);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int height_px() const { return height_px_; }
    [[nodiscard]] int glyph_count() const { return static_cast<int>(glyph_rows_.size()) / height_px_; }

    // The glyph drawn for `c`, if the font has one. A glyph's entry in the
    // Unicode table names first the character it was drawn for and then any
    // characters it merely stands in for (a single-line box piece for the
    // double-line one, an arrow for a triangle); only the first counts here.
    [[nodiscard]] std::optional<std::span<const std::uint8_t>> glyph_drawn_for(char32_t c) const;

private:
    std::string name_;
    int height_px_ = 0;
    std::vector<std::uint8_t> glyph_rows_;
    std::map<char32_t, int> drawn_for_;  // character -> glyph index
};

// Reads a PSF1 font file, gzip-compressed or not. Throws std::runtime_error
// naming the file and the cause.
PsfFont read_psf_file(const std::filesystem::path& path);

}  // namespace torveld::fontgen
