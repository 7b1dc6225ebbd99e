// Deflate blocks (RFC 1951) made from the literals and matches an encoder
// has found, each block with Huffman codes of its own, fitted to how often
// each literal, length and distance comes in it: kitty_deflate finds the
// matches of a scaled picture itself, and this writes them as compactly as
// zlib would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace torveld::platform::terminal {

class DeflateBlocks {
public:
    // Blocks are appended to `out`, bit by bit from its end.
    explicit DeflateBlocks(std::vector<std::uint8_t>& out);

    void literal(std::uint8_t byte);
    // `length` bytes (3 to 258) copied from `distance` (1 to 32768) back.
    void match(std::size_t length, std::size_t distance);
    // The last block, its last byte padded with zero bits.
    void finish();

    // The most literals and matches a block holds before it is written.
    static constexpr std::size_t block_tokens = std::size_t{1} << 16;

private:
    void write_block(bool last);

    std::vector<std::uint8_t>& out_;
    std::vector<std::uint32_t> tokens_;
    std::uint64_t pending_ = 0;  // bits not yet whole bytes, the first lowest
    int pending_count_ = 0;
};

}  // namespace torveld::platform::terminal
