#include "png_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/output_file.h"
#include "host/retry_interrupted.h"
#include "host/unique_descriptor.h"
#include "pc/codecs/png.h"

namespace torveld::image_tool {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& cause) {
    throw std::runtime_error(path.string() + ": " + cause);
}

// Every byte of the regular file at path.
std::vector<std::uint8_t> read_regular_file(const std::filesystem::path& path) {
    // Not waiting and not taking a terminal: a FIFO opens at once, to be
    // refused below.
    const host::UniqueDescriptor file(host::retry_interrupted(
        [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }));
    if (file.get() < 0) fail(path, std::string("cannot open: ") + std::strerror(errno));
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) fail(path, std::string("cannot read: ") + std::strerror(errno));
    if (!S_ISREG(status.st_mode)) fail(path, "not a regular file");

    std::vector<std::uint8_t> bytes;
    // The size it has now, and a byte more, so that the end shows in one read.
    bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t n =
            host::retry_interrupted([&] { return ::read(file.get(), bytes.data() + used, bytes.size() - used); });
        if (n < 0) fail(path, std::string("cannot read: ") + std::strerror(errno));
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    return bytes;
}

}  // namespace

void write_png_file(const std::filesystem::path& path, const vga::IndexedImage& picture) {
    const std::vector<std::uint8_t> bytes = codecs::encode_png(picture);
    host::write_output_file(path, std::as_bytes(std::span(bytes)));
}

vga::RgbImage read_png_file(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = read_regular_file(path);
    try {
        return codecs::decode_png(bytes);
    } catch (const std::runtime_error& e) {
        fail(path, e.what());
    }
}

}  // namespace torveld::image_tool
