#include "pc/charset/printable_text.h"

#include <cstdint>
#include <cstdio>
#include <span>

#include "pc/charset/cp437.h"

namespace torveld::charset {

namespace {

// How many bytes at the front of text pass as they are; 0 when the first
// byte must be escaped.
std::size_t printable_length(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return lead >= 0x20 && lead != 0x7F && lead != '\\' ? 1 : 0;
    const charset::Utf8Step step = charset::read_utf8(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    // The C1 controls are obeyed by a terminal as ESC is: escaped byte by byte.
    if (!step.character || *step.character < 0xA0) return 0;
    return step.length;
}

}  // namespace

std::string printable_text(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = printable_length(bytes.substr(i));
        if (length > 0) {
            out.append(bytes.substr(i, length));
            i += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
        out += byte == '\\' ? "\\\\" : escaped;
        ++i;
    }
    return out;
}

}  // namespace torveld::charset
