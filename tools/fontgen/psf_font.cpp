#include "psf_font.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace torveld::fontgen {

namespace {

constexpr std::uint8_t magic_0 = 0x36;
constexpr std::uint8_t magic_1 = 0x04;
constexpr std::uint8_t mode_512_glyphs = 0x01;
constexpr std::uint8_t mode_has_table = 0x02;
constexpr std::size_t header_bytes = 4;
constexpr std::uint16_t table_sequence_start = 0xFFFE;
constexpr std::uint16_t table_glyph_end = 0xFFFF;
// A console font is a few kilobytes; anything far larger is not one.
constexpr std::size_t max_file_bytes = 1 << 20;

[[noreturn]] void malformed(const std::string& name, const std::string& cause) {
    throw std::runtime_error(name + ": not a usable PSF1 font: " + cause);
}

}  // namespace

PsfFont PsfFont::parse(std::span<const std::uint8_t> bytes, const std::string& name) {
    if (bytes.size() < header_bytes || bytes[0] != magic_0 || bytes[1] != magic_1) {
        malformed(name, "no PSF1 header");
    }
    const std::uint8_t mode = bytes[2];
    PsfFont font;
    font.name_ = name;
    font.height_px_ = bytes[3];
    if (font.height_px_ == 0) malformed(name, "glyph height 0");
    if ((mode & mode_has_table) == 0) malformed(name, "no Unicode table");

    const std::size_t count = (mode & mode_512_glyphs) != 0 ? 512 : 256;
    const std::size_t glyph_bytes = count * static_cast<std::size_t>(font.height_px_);
    if (bytes.size() < header_bytes + glyph_bytes) malformed(name, "glyphs cut short");
    font.glyph_rows_.assign(bytes.begin() + header_bytes, bytes.begin() + header_bytes + glyph_bytes);

    // The table: for each glyph in order, 16-bit little-endian characters up
    // to 0xFFFF; from a 0xFFFE on, sequences of combining characters follow,
    // which a single cell cannot show and so are skipped.
    std::size_t at = header_bytes + glyph_bytes;
    for (std::size_t g = 0; g < count; ++g) {
        bool first = true;
        bool in_sequences = false;
        for (;;) {
            if (at + 2 > bytes.size()) malformed(name, "Unicode table cut short");
            const auto value = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
            at += 2;
            if (value == table_glyph_end) break;
            if (value == table_sequence_start) in_sequences = true;
            if (in_sequences) continue;
            if (first) font.drawn_for_.try_emplace(value, static_cast<int>(g));
            first = false;
        }
    }
    return font;
}

std::optional<std::span<const std::uint8_t>> PsfFont::glyph_drawn_for(char32_t c) const {
    const auto found = drawn_for_.find(c);
    if (found == drawn_for_.end()) return std::nullopt;
    const auto height = static_cast<std::size_t>(height_px_);
    return std::span<const std::uint8_t>(glyph_rows_).subspan(static_cast<std::size_t>(found->second) * height,
                                                              height);
}

PsfFont read_psf_file(const std::filesystem::path& path) {
    const std::string name = path.string();
    // gzread reads uncompressed files as they are, so both forms work.
    std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzopen(name.c_str(), "rb"), gzclose);
    if (!file) throw std::runtime_error(name + ": cannot open: " + std::strerror(errno));

    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    for (;;) {
        const int n = gzread(file.get(), chunk, sizeof chunk);
        if (n < 0) {
            int code = Z_OK;
            const char* message = gzerror(file.get(), &code);
            throw std::runtime_error(name + ": cannot read: " +
                                     (code == Z_ERRNO ? std::strerror(errno) : std::string(message)));
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > max_file_bytes) throw std::runtime_error(name + ": too large for a console font");
    }
    return PsfFont::parse(bytes, path.filename().string());
}

}  // namespace torveld::fontgen
