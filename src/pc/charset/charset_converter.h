// One conversion of the system's iconv between two character sets, closed on
// every path. Converts short texts whole, one call each, from the initial
// shift state: a character at a time, as the display tables and the terminal
// need them.
#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace torveld::charset {

class CharsetConverter {
public:
    // Throws std::runtime_error naming both sets when iconv has no such
    // conversion, and std::bad_alloc when it has no memory to open one.
    CharsetConverter(const char* to, const char* from);
    CharsetConverter(const CharsetConverter&) = delete;
    CharsetConverter& operator=(const CharsetConverter&) = delete;
    ~CharsetConverter();

    // The bytes in the target set, shift state closed; std::nullopt when the
    // target set lacks a character or the bytes are not whole characters of
    // the source set.
    std::optional<std::string> convert(std::string_view bytes);

private:
    iconv_t cd_;
};

// One Unicode character in UTF-32LE, the form these conversions exchange
// characters in, and back: std::nullopt unless the bytes are one character.
std::string to_utf32le(char32_t c);
std::optional<char32_t> from_utf32le(std::string_view bytes);

}  // namespace torveld::charset
