#include "png_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/output_file.h"
#include "host/retry_interrupted.h"
#include "host/unique_descriptor.h"
#include "codecs/png.h"
#include "codecs/png_header.h"

namespace torveld::image_tool {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& cause) {
    throw std::runtime_error(path.string() + ": " + cause);
}

[[noreturn]] void fail_errno(const std::filesystem::path& path, const char* what) {
    fail(path, std::string(what) + ": " + std::strerror(errno));
}

// Waits until the pipe has bytes or its writer has gone: a FIFO opened before
// its writer has nothing to read yet, which is not its end.
void wait_for_pipe(int fd, const std::filesystem::path& path) {
    pollfd ready{fd, POLLIN, 0};
    if (host::retry_interrupted([&] { return ::poll(&ready, 1, -1); }) < 0) fail_errno(path, "cannot read");
}

// Every byte of the regular file, pipe or FIFO at path, at most max_bytes.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path, std::uint64_t max_bytes) {
    // Not waiting and not taking a terminal: a FIFO opens at once, and a
    // device is refused below before it is read.
    const host::UniqueDescriptor file(host::retry_interrupted(
        [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }));
    if (file.get() < 0) fail_errno(path, "cannot open");
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) fail_errno(path, "cannot read");
    const bool pipe = S_ISFIFO(status.st_mode);
    if (!S_ISREG(status.st_mode) && !pipe) fail(path, "not a regular file or a pipe");
    if (pipe) {
        // From here on a read waits for bytes, as a reader of a pipe does.
        const int flags = ::fcntl(file.get(), F_GETFL);
        if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) fail_errno(path, "cannot read");
    }
    auto too_long = [&] {
        fail(path, "more than " + std::to_string(max_bytes) +
                       " bytes, the most that a PNG of a picture this reader takes can hold");
    };
    if (!pipe && static_cast<std::uint64_t>(status.st_size) > max_bytes) too_long();

    std::vector<std::uint8_t> bytes;
    // A regular file's size and a byte more, so that its end shows in one
    // read; a pipe's bytes in growing steps, one more than the bound at most,
    // so that a longer stream shows.
    const std::uint64_t limit = max_bytes + 1;
    bytes.resize(static_cast<std::size_t>(pipe ? std::min<std::uint64_t>(limit, 65536)
                                                : static_cast<std::uint64_t>(status.st_size) + 1));
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used >= limit) too_long();
            bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, 2 * std::uint64_t{bytes.size()})));
        }
        if (pipe) wait_for_pipe(file.get(), path);
        const ssize_t n =
            host::retry_interrupted([&] { return ::read(file.get(), bytes.data() + used, bytes.size() - used); });
        if (n < 0) fail_errno(path, "cannot read");
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (used > max_bytes) too_long();
    bytes.resize(used);
    return bytes;
}

}  // namespace

void write_png_file(const std::filesystem::path& path, const vga::IndexedImage& picture) {
    const std::vector<std::uint8_t> bytes = codecs::encode_png(picture);
    host::write_output_file(path, std::as_bytes(std::span(bytes)));
}

std::uint64_t png_byte_bound(std::uint64_t width_px, std::uint64_t height_px) {
    constexpr std::uint64_t largest_pixel_bytes = 8;
    constexpr std::uint64_t other_chunks_bytes = std::uint64_t{1} << 20;
    return 2 * height_px * (1 + largest_pixel_bytes * width_px) + other_chunks_bytes;
}

vga::RgbImage read_png_file(const std::filesystem::path& path, std::uint64_t max_bytes, const PngSizeCheck& check) {
    const std::vector<std::uint8_t> bytes = read_bytes(path, max_bytes);
    // The codec's errors name no file: each is told with the path.
    if (check) {
        codecs::PngSize size;
        try {
            size = codecs::png_size(bytes);
        } catch (const std::runtime_error& e) {
            fail(path, e.what());
        }
        check(size.width_px, size.height_px);
    }
    try {
        return codecs::decode_png(bytes);
    } catch (const std::runtime_error& e) {
        fail(path, e.what());
    }
}

vga::RgbImage read_png_file(const std::filesystem::path& path) {
    // The squarest picture of the most pixels the codec decodes.
    const auto side = static_cast<std::uint64_t>(std::ceil(std::sqrt(static_cast<double>(codecs::max_decoded_pixels))));
    return read_png_file(path, png_byte_bound(side, side));
}

}  // namespace torveld::image_tool
