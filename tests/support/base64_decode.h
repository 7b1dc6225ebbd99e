// Base64 read back into bytes, for the tests that take a picture out of what
// a terminal was sent. Decodes the standard alphabet up to the first '='.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torveld::test {

inline std::vector<std::uint8_t> from_base64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> out;
    std::uint32_t word = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=') break;
        word = (word << 6) | static_cast<std::uint32_t>(alphabet.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(word >> bits));
        }
    }
    return out;
}

}  // namespace torveld::test
