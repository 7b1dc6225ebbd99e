#include "pc/codecs/png_header.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace torveld::codecs {

PngSize png_size(std::span<const std::uint8_t> bytes) {
    // The simplified API reads the header alone until it is told to finish.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
        const std::string cause = png.message;
        png_image_free(&png);
        throw std::runtime_error("cannot read PNG: " + cause);
    }
    const PngSize size{png.width, png.height};
    png_image_free(&png);
    return size;
}

}  // namespace torveld::codecs
