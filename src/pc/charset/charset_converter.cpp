#include "pc/charset/charset_converter.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

namespace torveld::charset {

namespace {

const iconv_t no_conversion = reinterpret_cast<iconv_t>(-1);
constexpr std::size_t failed = static_cast<std::size_t>(-1);
// Room for one character of any set and a closing shift sequence.
constexpr std::size_t out_bytes_per_in_byte = 16;

// Whether the process can still map a little memory. glibc's iconv_open
// loads a conversion's module, and says EINVAL, as for a conversion it does
// not have, when there is no room left to map the module in (a limit on the
// address space, ulimit -v).
bool room_to_map() {
    constexpr std::size_t probe_bytes = 256 * 1024;
    void* const p = mmap(nullptr, probe_bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    munmap(p, probe_bytes);
    return true;
}

// iconv_open, tried a second time where it says EINVAL: glibc says so too when
// a block it allocates while it loads the conversion's module cannot be had.
// A conversion it lacks fails again; one that ran short of a block once opens
// the second time when the memory is back.
iconv_t open_conversion(const char* to, const char* from) {
    const iconv_t cd = iconv_open(to, from);
    if (cd != no_conversion || errno != EINVAL) return cd;
    return iconv_open(to, from);
}

}  // namespace

CharsetConverter::CharsetConverter(const char* to, const char* from) : cd_(open_conversion(to, from)) {
    // Memory that ran out is no missing conversion: it is told as what it is.
    if (cd_ == no_conversion && (errno == ENOMEM || !room_to_map())) throw std::bad_alloc();
    if (cd_ == no_conversion) {
        throw std::runtime_error(std::string("cannot convert from ") + from + " to " + to + " with iconv: " +
                                 std::strerror(errno));
    }
}

CharsetConverter::~CharsetConverter() { iconv_close(cd_); }

std::optional<std::string> CharsetConverter::convert(std::string_view bytes) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string in(bytes);
    std::string out((bytes.size() + 1) * out_bytes_per_in_byte, '\0');
    char* in_ptr = in.data();
    char* out_ptr = out.data();
    std::size_t in_left = in.size();
    std::size_t out_left = out.size();
    if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == failed || in_left != 0) return std::nullopt;
    // A stateful set ends in its initial state, so each text stands alone.
    if (iconv(cd_, nullptr, nullptr, &out_ptr, &out_left) == failed) return std::nullopt;
    out.resize(out.size() - out_left);
    return out;
}

std::string to_utf32le(char32_t c) {
    const auto v = static_cast<std::uint32_t>(c);
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v >> 16 & 0xFF),
            static_cast<char>(v >> 24)};
}

std::optional<char32_t> from_utf32le(std::string_view bytes) {
    if (bytes.size() != 4) return std::nullopt;
    const auto byte = [bytes](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    return static_cast<char32_t>(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
}

}  // namespace torveld::charset
