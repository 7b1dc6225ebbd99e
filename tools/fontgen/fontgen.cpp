// Writes the glyph tables of the display's font ROM (src/pc/vga/font_tables.h)
// as C++ source, from PSF1 console fonts.
//
//   torveld_fontgen --output=FILE --fonts16=FONT[,FONT...] --fonts14=FONT[,FONT...]
//
// Each code page 437 code becomes a Unicode character (pc/charset/cp437.h)
// and takes, in this order:
//   1. the glyph drawn for that character in the first font of the list that
//      has one, where an empty glyph counts only for the blank characters
//      (Uni2-VGA14 has an empty glyph for the pilcrow, U+00B6);
//   2. the glyph drawn for an alternative form of it (the fonts draw the
//      pointers of codes 0x10 and 0x11 as U+25B6 and U+25C0, the forms other
//      code tables give these codes);
//   3. in the 14-row table only, the code's 16-row glyph without its two
//      bottom rows: the VGA 8x14 and 8x16 designs share their baseline, and the
//      glyphs this is for (currency and mathematical signs) leave those rows
//      blank;
//   4. the fonts' replacement glyph, U+FFFD.
// The generated file notes each glyph's source; step 4 also warns on stderr.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/output_file.h"
#include "pc/charset/cp437.h"
#include "psf_font.h"

namespace {

using torveld::fontgen::PsfFont;

constexpr int glyph_count = 256;
constexpr char32_t replacement_character = 0xFFFD;

struct Glyph {
    std::vector<std::uint8_t> rows;
    std::string source;  // where it came from, for the generated file's notes
    bool from_font = false;  // steps 1 and 2
};

using GlyphTable = std::array<Glyph, glyph_count>;

std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string code_point_name(char32_t c) { return "U+" + hex(static_cast<unsigned>(c), 4); }

std::vector<char32_t> forms_of(char32_t c) {
    std::vector<char32_t> forms{c};
    if (c == U'►') forms.push_back(U'▶');
    if (c == U'◄') forms.push_back(U'◀');
    return forms;
}

bool is_blank_character(char32_t c) { return c == U' ' || c == U'\u00A0'; }

bool is_empty(std::span<const std::uint8_t> rows) {
    return std::all_of(rows.begin(), rows.end(), [](std::uint8_t row) { return row == 0; });
}

std::optional<Glyph> find_in_fonts(const std::vector<PsfFont>& fonts, char32_t c) {
    for (const PsfFont& font : fonts) {
        const auto rows = font.glyph_drawn_for(c);
        if (rows && (!is_empty(*rows) || is_blank_character(c))) {
            return Glyph{{rows->begin(), rows->end()}, code_point_name(c) + " from " + font.name(), true};
        }
    }
    return std::nullopt;
}

// The table of one height; `taller` is the 16-row table when building the
// 14-row one (step 3), else nullptr.
GlyphTable build_table(const std::vector<PsfFont>& fonts, int height_px, const GlyphTable* taller) {
    GlyphTable table;
    for (int code = 0; code < glyph_count; ++code) {
        const char32_t c = torveld::charset::cp437_to_unicode(static_cast<std::uint8_t>(code));
        std::optional<Glyph> found;
        for (const char32_t form : forms_of(c)) {
            if ((found = find_in_fonts(fonts, form))) break;
        }
        if (!found && taller != nullptr && (*taller)[static_cast<std::size_t>(code)].from_font) {
            const Glyph& tall = (*taller)[static_cast<std::size_t>(code)];
            found = Glyph{{tall.rows.begin(), tall.rows.begin() + height_px},
                          code_point_name(c) + " as its 16-row glyph without the two bottom rows", false};
        }
        if (!found) {
            found = find_in_fonts(fonts, replacement_character);
            if (!found) {
                throw std::runtime_error("no glyph for code 0x" + hex(static_cast<unsigned>(code), 2) + " (" +
                                         code_point_name(c) + ") and no replacement glyph in the fonts");
            }
            found->source = code_point_name(c) + " missing: the replacement glyph";
            std::cerr << "torveld_fontgen: warning: " << height_px << "-row glyph of code 0x"
                      << hex(static_cast<unsigned>(code), 2) << " (" << code_point_name(c)
                      << ") is missing from the fonts; using the replacement glyph\n";
        }
        table[static_cast<std::size_t>(code)] = std::move(*found);
    }
    return table;
}

std::vector<PsfFont> read_fonts(const std::vector<std::string>& paths, int height_px) {
    std::vector<PsfFont> fonts;
    for (const std::string& path : paths) {
        fonts.push_back(torveld::fontgen::read_psf_file(path));
        if (fonts.back().height_px() != height_px) {
            throw std::runtime_error(path + ": glyphs are " + std::to_string(fonts.back().height_px()) +
                                     " rows high, not " + std::to_string(height_px));
        }
    }
    if (fonts.empty()) throw std::runtime_error("no fonts given for the " + std::to_string(height_px) + "-row glyphs");
    return fonts;
}

void write_table(std::ostream& out, const GlyphTable& table, int height_px) {
    out << "const std::array<std::uint8_t, glyph_count * " << height_px << "> glyphs_8x" << height_px << "{{\n";
    for (int code = 0; code < glyph_count; ++code) {
        const Glyph& g = table[static_cast<std::size_t>(code)];
        out << "    // 0x" << hex(static_cast<unsigned>(code), 2) << ": " << g.source << "\n    ";
        for (std::size_t row = 0; row < g.rows.size(); ++row) {
            out << "0x" << hex(g.rows[row], 2) << (row + 1 < g.rows.size() ? ", " : ",\n");
        }
    }
    out << "}};\n";
}

void write_characters(std::ostream& out) {
    out << "const std::array<char32_t, glyph_count> cp437_characters{{\n";
    for (int code = 0; code < glyph_count; ++code) {
        const char32_t c = torveld::charset::cp437_to_unicode(static_cast<std::uint8_t>(code));
        out << (code % 8 == 0 ? "    " : " ") << "0x" << hex(static_cast<unsigned>(c), 4) << ','
            << (code % 8 == 7 ? "\n" : "");
    }
    out << "}};\n";
}

std::string font_names(const std::vector<PsfFont>& fonts) {
    std::string names;
    for (const PsfFont& f : fonts) names += (names.empty() ? "" : ", ") + f.name();
    return names;
}

std::string generate(const std::vector<PsfFont>& fonts16, const std::vector<PsfFont>& fonts14) {
    const GlyphTable table16 = build_table(fonts16, 16, nullptr);
    const GlyphTable table14 = build_table(fonts14, 14, &table16);
    std::ostringstream out;
    out << "// Generated by torveld_fontgen from " << font_names(fonts16) << " and " << font_names(fonts14)
        << ". Do not edit.\n"
        << "#include \"pc/vga/font_tables.h\"\n\n"
        << "namespace torveld::vga::font_tables {\n\n";
    write_table(out, table14, 14);
    out << '\n';
    write_table(out, table16, 16);
    out << '\n';
    write_characters(out);
    out << "\n}  // namespace torveld::vga::font_tables\n";
    return out.str();
}

std::vector<std::string> split_list(std::string_view list) {
    std::vector<std::string> items;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        items.emplace_back(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return items;
}

struct Arguments {
    std::string output;
    std::vector<std::string> fonts16;
    std::vector<std::string> fonts14;
};

Arguments parse_arguments(int argc, char** argv) {
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--output=")) {
            a.output = arg.substr(9);
        } else if (arg.starts_with("--fonts16=")) {
            a.fonts16 = split_list(arg.substr(10));
        } else if (arg.starts_with("--fonts14=")) {
            a.fonts14 = split_list(arg.substr(10));
        } else {
            throw std::runtime_error("unknown argument '" + std::string(arg) + "'");
        }
    }
    if (a.output.empty()) throw std::runtime_error("no --output=FILE given");
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Arguments args = parse_arguments(argc, argv);
        const std::vector<PsfFont> fonts16 = read_fonts(args.fonts16, 16);
        const std::vector<PsfFont> fonts14 = read_fonts(args.fonts14, 14);
        // Whole or not at all, so that a failed run leaves no part of a file
        // that the build would take as up to date.
        const std::string tables = generate(fonts16, fonts14);
        torveld::host::write_output_file(args.output, std::as_bytes(std::span(tables)));
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "torveld_fontgen: " << e.what() << '\n';
        return 1;
    }
}
