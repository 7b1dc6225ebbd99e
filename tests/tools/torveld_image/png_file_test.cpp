// PNG files read from regular files, pipes and FIFOs, up to a bound, with the
// picture's size checked from its header before a pixel is decoded.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/vga/colours.h"
#include "png_file.h"
#include "png_header_bytes.h"
#include "temp_dir.h"

namespace torveld::image_tool {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A small picture in the mode-9 colours, written as a PNG; its bytes.
Bytes small_png(const test::TempDir& dir) {
    vga::IndexedImage picture{5, 3, {}, vga::default_palette(9)};
    for (int i = 0; i < 15; ++i) picture.pixels.push_back(static_cast<std::uint8_t>(i));
    write_png_file(dir / "small.png", picture);
    return file_bytes(dir / "small.png");
}

std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Writes bytes into the FIFO from a child process, as a program at the other
// end of a pipe does; the child dies quietly if the reader goes first.
pid_t write_into_fifo(const fs::path& fifo, const Bytes& bytes) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        std::size_t at = 0;
        while (fd >= 0 && at < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    return pid;
}

TEST(PngFile, APipeOrAFifoIsReadLikeAFileUpToTheBound) {
    const test::TempDir dir;
    const Bytes png = small_png(dir);
    const vga::RgbImage expected = read_png_file(dir / "small.png");
    struct Case {
        const char* what;
        Bytes written;
        std::uint64_t max_bytes;
        std::string error;  // empty: read and decoded
    };
    Bytes long_stream = png;
    long_stream.resize(200'000, 0);
    const std::vector<Case> cases = {
        {"a picture", png, 1'000'000, ""},
        {"a picture of exactly the bound", png, png.size(), ""},
        {"a stream a byte past the bound", png, png.size() - 1,
         "more than " + std::to_string(png.size() - 1) + " bytes"},
        {"a long stream past the bound", long_stream, 100'000, "more than 100000 bytes"},
        {"nothing", {}, 1'000'000, "cannot read PNG: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path fifo = dir / "fifo";
        fs::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const pid_t writer = write_into_fifo(fifo, c.written);
        ASSERT_GT(writer, 0);
        vga::RgbImage picture;
        const std::string error = error_of([&] { picture = read_png_file(fifo, c.max_bytes); });
        ::kill(writer, SIGKILL);  // a writer stopped by a full pipe never ends by itself
        ::waitpid(writer, nullptr, 0);
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(picture.pixels, expected.pixels);
        } else {
            EXPECT_EQ(error.rfind(fifo.string() + ": " + c.error, 0), 0u) << error;
        }
    }
}

TEST(PngFile, ARegularFileLongerThanTheBoundIsRefusedBeforeItIsRead) {
    const test::TempDir dir;
    const Bytes png = small_png(dir);
    const fs::path path = dir / "small.png";
    EXPECT_EQ(error_of([&] { read_png_file(path, png.size()); }), "");
    EXPECT_EQ(error_of([&] { read_png_file(path, png.size() - 1); }).rfind(
                  path.string() + ": more than " + std::to_string(png.size() - 1) + " bytes", 0),
              0u);
}

TEST(PngFile, TheSizeIsCheckedFromTheHeaderBeforeAnyPixelIsDecoded) {
    const test::TempDir dir;
    const Bytes png = small_png(dir);
    // The header claims a huge picture; the pixels that follow are those of
    // the small one, so a decoder that ran first would fail on them instead.
    std::ofstream(dir / "huge.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(test::with_header_size(png, 8192, 8192).data()),
               static_cast<std::streamsize>(png.size()));
    std::ofstream(dir / "text.png") << "not a PNG";
    struct Case {
        const char* file;
        std::string error;
        std::string checked;  // the size the check was called with; empty: not called
    };
    const Case cases[] = {
        {"huge.png", "refused: 8192 x 8192", "8192 x 8192"},
        {"small.png", "", "5 x 3"},
        {"text.png", (dir / "text.png").string() + ": cannot read PNG: ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string checked;
        const std::string error = error_of([&] {
            read_png_file(dir / c.file, 1'000'000, [&](std::uint32_t width_px, std::uint32_t height_px) {
                checked = std::to_string(width_px) + " x " + std::to_string(height_px);
                if (width_px > 640) throw std::runtime_error("refused: " + checked);
            });
        });
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(c.error.empty(), error.empty()) << error;
        EXPECT_EQ(checked, c.checked);
    }
}

TEST(PngFile, TheLargestPngOfAPictureThatFitsTheScreenIsWithinItsBound) {
    // Noise in 16-bit RGBA, the form that takes most bytes a pixel, which
    // compression cannot shrink: about as long as a 640 x 350 PNG gets.
    std::vector<std::uint16_t> noise(640 * 350 * 4);
    std::mt19937 random(20240101);
    // Opaque: the linear form's colours are taken as premultiplied by alpha.
    for (std::size_t i = 0; i < noise.size(); ++i) {
        noise[i] = i % 4 == 3 ? std::uint16_t{65535} : static_cast<std::uint16_t>(random() >> 16);
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = 640;
    png.height = 350;
    png.format = PNG_FORMAT_LINEAR_RGB_ALPHA;
    png_alloc_size_t size = 0;
    ASSERT_NE(png_image_write_get_memory_size(png, size, 0, noise.data(), 0, nullptr), 0) << png.message;
    Bytes bytes(size);
    ASSERT_NE(png_image_write_to_memory(&png, bytes.data(), &size, 0, noise.data(), 0, nullptr), 0) << png.message;
    bytes.resize(size);
    EXPECT_GT(bytes.size(), 640u * 350 * 6);

    const test::TempDir dir;
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t writer = write_into_fifo(fifo, bytes);
    vga::RgbImage picture;
    EXPECT_EQ(error_of([&] { picture = read_png_file(fifo, png_byte_bound(640, 350)); }), "");
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(picture.width_px, 640);
    EXPECT_EQ(picture.height_px, 350);
}

}  // namespace
}  // namespace torveld::image_tool
