// The RGB bytes of a scaled picture as one zlib stream (RFC 1950), for
// kitty's `o=z`, its blocks written with codes of their own
// (kitty_deflate_blocks.h). A scaled picture is made of runs
// of one colour and of rows equal to the row above, which zlib's fastest
// level finds only a few pixels at a time, reading every byte: here each
// pixel is compared with its left and upper neighbours once, a run of
// either is one match, a row equal to the one above is a few matches and
// its checksum is combined, not read again. So the work follows the
// picture's runs and its distinct rows, not its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace torveld::platform::terminal {

// The rows of `height_px` x `width_px` words 0x00RRGGBB (the top byte is
// ignored), `pitch_px` words apart from `first_row`, as the zlib stream of
// their bytes R, G, B, row after row. Throws std::bad_alloc when memory runs
// out.
std::vector<std::uint8_t> deflate_rgb_rows(const std::uint32_t* first_row, std::size_t pitch_px, int width_px,
                                           int height_px);

}  // namespace torveld::platform::terminal
