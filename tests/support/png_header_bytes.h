// A PNG's header rewritten to claim another size: the fixture for readers
// that must refuse a picture by its size before decoding it.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace torveld::test {

// The PNG with the size its header gives changed, and the header's CRC made
// to match: what follows the header still holds the old picture.
inline std::vector<std::uint8_t> with_header_size(std::vector<std::uint8_t> png, std::uint32_t width,
                                                  std::uint32_t height) {
    auto put_big_endian = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            png[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        }
    };
    // The signature (8 bytes), the header's length (4), then its type and 13
    // bytes of data, which the CRC covers.
    constexpr std::size_t type_at = 12;
    constexpr std::size_t crc_at = type_at + 4 + 13;
    put_big_endian(type_at + 4, width);
    put_big_endian(type_at + 8, height);
    put_big_endian(crc_at, static_cast<std::uint32_t>(crc32(0, png.data() + type_at, crc_at - type_at)));
    return png;
}

}  // namespace torveld::test
