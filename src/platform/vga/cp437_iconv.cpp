#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/vga/cp437_source.h"

namespace torveld::platform::vga {

namespace {

// Closes the conversion descriptor on every path.
class Converter {
public:
    Converter() : cd_(iconv_open("UTF-32LE", "CP437")) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("cannot convert from CP437 with iconv: ") + std::strerror(errno));
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() { iconv_close(cd_); }

    // One byte of CP437, a single-byte character set without shift states.
    char32_t convert(std::uint8_t code) {
        char in[1] = {static_cast<char>(code)};
        unsigned char out[4] = {};
        char* in_ptr = in;
        char* out_ptr = reinterpret_cast<char*>(out);
        std::size_t in_left = sizeof in;
        std::size_t out_left = sizeof out;
        if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1) || out_left != 0) {
            throw std::runtime_error("iconv cannot convert CP437 code " + std::to_string(code));
        }
        return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24);
    }

private:
    iconv_t cd_;
};

}  // namespace

std::array<char32_t, 256> cp437_characters() {
    std::array<char32_t, 256> characters{};
    Converter converter;
    for (std::size_t code = 0; code < characters.size(); ++code) {
        characters[code] = converter.convert(static_cast<std::uint8_t>(code));
    }
    return characters;
}

}  // namespace torveld::platform::vga
