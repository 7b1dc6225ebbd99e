// PNG through libpng: pictures encoded and decoded in memory, and PNG files
// written whole and read back.
#include <gtest/gtest.h>

#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "codecs/png.h"
#include "pc/vga/colours.h"
#include "png_file.h"
#include "png_header_bytes.h"
#include "temp_dir.h"

namespace torveld::codecs {

using vga::IndexedImage;
using vga::RgbImage;
using platform::Rgb;
using vga::default_palette;
using codecs::PngCompression;
using image_tool::read_png_file;
using image_tool::write_png_file;
namespace {

// Checks encode_png and decode_png in memory, and write_png_file and read_png_file on disk.
// Encoded bytes are examined twice: chunks_of reads the bit depth, palette and chunk count
// straight from them without libpng, and decode_png shows that the pixels survived. The pictures
// come from small_image, drawing and noise, which are the same on every run. Refusals are compared
// by message through error_of. Tests that write files work in a TempDir, and the file-size limit
// is set in a child process so that it cannot reach the other tests.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the path held, since opening an ofstream this way truncates. The tests use it to
// plant broken PNGs and an earlier file that a failed write must leave alone.
void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// PNG stores its integers with the high byte first: 00 00 01 02 gives 258. The casts come before
// the shifts so that a high byte of 128 or more is not shifted into the sign of an int. The caller
// must make sure that four bytes are there from `at`.
std::uint32_t big_endian(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

using test::with_header_size;

// The chunks of a PNG file by type, read straight from its bytes.
struct PngChunks {
    std::uint32_t width = 0, height = 0;
    // The colour type starts at -1 because 0 is a real one, grey; a file without a header chunk
    // cannot pass for it.
    int bit_depth = 0, colour_type = -1;
    // Three bytes to an entry, red, green and blue, so the number of entries is the size divided
    // by 3.
    std::vector<std::uint8_t> plte;
    int idat_chunks = 0;
};

// Walks from chunk to chunk, starting after the 8-byte signature. A chunk is a 4-byte length, a
// 4-byte type, the data and a 4-byte CRC, so after the 13 data bytes of IHDR the next one starts
// at 8 + 8 + 13 + 4 = 33. Lengths are taken as they stand and CRCs are not compared, so it is
// meant for what encode_png has just made, not for damaged bytes.
PngChunks chunks_of(const std::vector<std::uint8_t>& b) {
    PngChunks c;
    for (std::size_t at = 8; at + 8 <= b.size();) {
        const std::uint32_t length = big_endian(b, at);
        const std::string type(b.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               b.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const std::size_t data = at + 8;
        if (type == "IHDR") {
            c.width = big_endian(b, data);
            c.height = big_endian(b, data + 4);
            c.bit_depth = b[data + 8];
            c.colour_type = b[data + 9];
        } else if (type == "IDAT") {
            ++c.idat_chunks;
        } else if (type == "PLTE") {
            c.plte.assign(b.begin() + static_cast<std::ptrdiff_t>(data),
                          b.begin() + static_cast<std::ptrdiff_t>(data + length));
        }
        at = data + length + 4;  // data and CRC
    }
    return c;
}

// Six different colour numbers with gaps between them, so a palette cut down to the colours shown
// must renumber them: 6 becomes entry 2. The odd width makes a row of 4-bit pixels end in the
// middle of a byte.
IndexedImage small_image() {
    IndexedImage image;
    image.width_px = 3;
    image.height_px = 2;
    image.pixels = {0, 1, 6, 9, 14, 15};
    image.palette = default_palette(12);
    return image;
}

// Gives "no error" when f returns normally, so a missing refusal shows up as a wrong message.
// Exceptions not derived from std::runtime_error are not caught here.
std::string error_of(auto&& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

// A picture of colour numbers that do not repeat in any pattern
// (xorshift32), which compresses badly.
IndexedImage noise(int width_px, int height_px) {
    IndexedImage image{width_px, height_px, std::vector<std::uint8_t>(static_cast<std::size_t>(width_px * height_px)),
                       default_palette(12)};
    // The fixed start gives the same picture on every run. It must not be 0, from which xorshift
    // never moves.
    std::uint32_t state = 2463534242u;
    for (std::uint8_t& p : image.pixels) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        p = static_cast<std::uint8_t>(state % 16);
    }
    return image;
}

// A screen-sized picture with some structure: bands of colour, crossed by
// lines, as a drawing has.
IndexedImage drawing() {
    IndexedImage image{640, 480, std::vector<std::uint8_t>(640 * 480), default_palette(12)};
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // Lines run along every 37th column and 23rd row in colour 15. Elsewhere the bands are
            // 80 by 60 pixels: (200, 100) lies in band 2 across and 1 down, so it gets 3, and
            // (600, 400) gets (7 + 6) % 8 = 5.
            image.pixels[static_cast<std::size_t>(y * 640 + x)] =
                static_cast<std::uint8_t>(x % 37 == 0 || y % 23 == 0 ? 15 : (x / 80 + y / 60) % 8);
        }
    }
    return image;
}

TEST(Png, EncodesAPalettePngThatDecodesBack) {
    // The quick PNG holds the whole palette; the smallest only the colours
    // shown, in the order they first appear, at the fewest bits that hold them.
    const IndexedImage image = small_image();
    struct Case {
        const char* what;
        PngCompression compression;
        int bit_depth;
        std::vector<std::uint8_t> entries;  // the image's colour numbers in the PLTE chunk
    };
    std::vector<std::uint8_t> all(16);
    for (std::size_t i = 0; i < 16; ++i) all[i] = static_cast<std::uint8_t>(i);
    // Six colours still need 4 bits, as a PNG palette index takes 1, 2, 4 or 8 bits and 2 bits
    // reach only four entries.
    const std::vector<Case> cases{{"quick", PngCompression::quick, 4, all},
                                  {"smallest", PngCompression::smallest, 4, {0, 1, 6, 9, 14, 15}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::vector<std::uint8_t> bytes = encode_png(image, k.compression);

        const PngChunks c = chunks_of(bytes);
        EXPECT_EQ(c.width, 3u);
        EXPECT_EQ(c.height, 2u);
        EXPECT_EQ(c.bit_depth, k.bit_depth);
        EXPECT_EQ(c.colour_type, PNG_COLOR_TYPE_PALETTE);
        ASSERT_EQ(c.plte.size(), k.entries.size() * 3);
        for (std::size_t i = 0; i < k.entries.size(); ++i) {
            // Entry i of the file must be the colour of the number expected there, which checks
            // the order of the entries as well as their values.
            EXPECT_EQ((Rgb{c.plte[3 * i], c.plte[3 * i + 1], c.plte[3 * i + 2]}), image.palette[k.entries[i]])
                << "entry " << i;
        }

        const RgbImage back = decode_png(bytes);
        ASSERT_EQ(back.width_px, 3);
        ASSERT_EQ(back.height_px, 2);
        const std::vector<Rgb> expected{{0, 0, 0},      {0, 0, 170},    {170, 85, 0},
                                        {85, 85, 255},  {255, 255, 85}, {255, 255, 255}};
        EXPECT_EQ(back.pixels, expected);
    }
}

TEST(Png, TheSmallestTakesTheFewestBitsAndOneEntryForEachColourShown) {
    // Pictures of two and four colours, one with two colour numbers of the
    // same colour, each read back pixel for pixel.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> pixels;  // 5 x 2, odd across so that rows end mid-byte
        std::array<Rgb, 16> palette;
        int bit_depth;
        std::size_t entries;
    };
    std::array<Rgb, 16> twice = default_palette(12);
    // Numbers 3 and 7 now name the same colour, which the smallest PNG must store once.
    twice[7] = twice[3];
    // The third case uses the numbers 3, 7 and 5 but shows two colours, so one bit is enough. The
    // last goes one beyond what 2 bits hold and moves up to 4, there being no depth of 3.
    const std::vector<Case> cases{
        {"two colours", {4, 4, 12, 4, 12, 12, 4, 4, 4, 12}, default_palette(12), 1, 2},
        {"four colours", {0, 1, 2, 3, 0, 3, 2, 1, 0, 0}, default_palette(12), 2, 4},
        {"one colour under two numbers", {3, 7, 3, 7, 3, 7, 7, 7, 3, 5}, twice, 1, 2},
        {"five colours", {0, 1, 2, 3, 4, 0, 0, 0, 0, 0}, default_palette(12), 4, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IndexedImage image{5, 2, c.pixels, c.palette};
        const std::vector<std::uint8_t> bytes = encode_png(image, PngCompression::smallest);
        const PngChunks chunks = chunks_of(bytes);
        EXPECT_EQ(chunks.bit_depth, c.bit_depth);
        EXPECT_EQ(chunks.plte.size(), c.entries * 3);
        const RgbImage back = decode_png(bytes);
        ASSERT_EQ(back.pixels.size(), c.pixels.size());
        for (std::size_t i = 0; i < c.pixels.size(); ++i) {
            // Compared by colour, since the numbers in the file may differ from the picture's own.
            EXPECT_EQ(back.pixels[i], c.palette[c.pixels[i]]) << "pixel " << i;
        }
    }
}

TEST(Png, TheSmallestIsSmallerForADrawingAndEveryPictureStaysExact) {
    struct Case {
        const char* what;
        IndexedImage image;
        bool smaller;  // than quick's
    };
    const std::vector<Case> cases{{"a drawing", drawing(), true},
                                  {"noise, which no setting compresses", noise(640, 480), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> quick = encode_png(c.image, PngCompression::quick);
        const std::vector<std::uint8_t> smallest = encode_png(c.image, PngCompression::smallest);
        // Noise is left out of the size comparison; for it only the exact pixels count.
        if (c.smaller) {
            EXPECT_LT(smallest.size(), quick.size());
            // A screen of the show in one chunk of compressed pixels.
            EXPECT_EQ(chunks_of(smallest).idat_chunks, 1);
        }
        for (const std::vector<std::uint8_t>* bytes : {&quick, &smallest}) {
            const RgbImage back = decode_png(*bytes);
            ASSERT_EQ(back.pixels.size(), c.image.pixels.size());
            for (std::size_t i = 0; i < c.image.pixels.size(); ++i) {
                // An assertion that stops at the first wrong pixel, where one that went on could
                // report up to 307200 of them.
                ASSERT_EQ(back.pixels[i], c.image.palette[c.image.pixels[i]]) << "pixel " << i;
            }
        }
    }
}

TEST(Png, PackedRowsEncodeAsTheirPixels) {
    // small_image's numbers two a byte, the left one high: 0 1 6 | 9 14 15.
    const std::vector<std::vector<std::uint8_t>> packed{{0x01, 0x60}, {0x9E, 0xF0}};
    // The spans point into `packed`, which therefore has to outlive the encoding. A row of three
    // pixels takes two bytes, the low half of the second being filler.
    const auto rows = [&](int y) { return std::span<const std::uint8_t>(packed[static_cast<std::size_t>(y)]); };
    for (const PngCompression compression : {PngCompression::quick, PngCompression::smallest}) {
        // Both ways in must give identical bytes, not merely pictures that look alike.
        EXPECT_EQ(encode_png({3, 2}, small_image().palette, rows, compression), encode_png(small_image(), compression));
    }
    // One byte holds two pixels, too few for a width of 3.
    const std::vector<std::uint8_t> short_row{0x01};
    EXPECT_EQ(error_of([&] {
                  encode_png({3, 2}, small_image().palette,
                             [&](int) { return std::span<const std::uint8_t>(short_row); });
              }),
              "cannot write a row of 1 bytes for 3 pixels");
    EXPECT_EQ(error_of([&] { encode_png({0, 2}, small_image().palette, rows); }), "cannot write an image of no pixels");
}

TEST(Png, TheFileHoldsTheEncodedBytesAndReadsBackAsTheyDecode) {
    const test::TempDir dir;
    write_png_file(dir / "small.png", small_image());
    const std::vector<std::uint8_t> bytes = encode_png(small_image());
    // Neither call names a compression, so this also holds the file writer to the same default as
    // encode_png.
    EXPECT_EQ(bytes, file_bytes(dir / "small.png"));
    EXPECT_EQ(read_png_file(dir / "small.png").pixels, decode_png(bytes).pixels);
}

TEST(Png, DecodesOtherKindsAsRgbWithAlphaOntoBlack) {
    struct Case {
        std::uint32_t format;
        std::vector<std::uint8_t> bytes;  // two pixels
        std::vector<Rgb> expected;
    };
    // The second RGBA pixel is white with alpha 0, so over black nothing of it remains.
    const std::vector<Case> cases{
        {PNG_FORMAT_GRAY, {85, 255}, {{85, 85, 85}, {255, 255, 255}}},
        {PNG_FORMAT_RGBA, {255, 0, 0, 255, 255, 255, 255, 0}, {{255, 0, 0}, {0, 0, 0}}},
        {PNG_FORMAT_RGB, {1, 2, 3, 250, 251, 252}, {{1, 2, 3}, {250, 251, 252}}},
    };
    for (const Case& c : cases) {
        png_image png;
        // libpng's simplified interface needs the structure zeroed and its version set before the
        // first call.
        std::memset(&png, 0, sizeof png);
        png.version = PNG_IMAGE_VERSION;
        png.width = 2;
        png.height = 1;
        png.format = c.format;
        png_alloc_size_t size = 0;
        // With no buffer given, the first call only works out the size; the second writes the
        // bytes. The row stride of 0 tells libpng that the rows lie close together.
        ASSERT_NE(png_image_write_to_memory(&png, nullptr, &size, 0, c.bytes.data(), 0, nullptr), 0) << png.message;
        std::vector<std::uint8_t> encoded(size);
        ASSERT_NE(png_image_write_to_memory(&png, encoded.data(), &size, 0, c.bytes.data(), 0, nullptr), 0)
            << png.message;
        // The second call leaves in `size` the number of bytes it really wrote.
        encoded.resize(size);
        const RgbImage back = decode_png(encoded);
        EXPECT_EQ(back.pixels, c.expected) << "format " << c.format;
    }
}

TEST(Png, RefusesToEncodeWhatIsNoSixteenColourPicture) {
    IndexedImage bad = small_image();
    bad.pixels[2] = 16;
    EXPECT_EQ(error_of([&] { encode_png(bad); }), "cannot write colour number 16, beyond the 16-colour palette");
    // Starts again from a good picture, so that the missing pixel is the one thing wrong with it.
    bad = small_image();
    bad.pixels.pop_back();
    EXPECT_EQ(error_of([&] { encode_png(bad); }), "cannot write an image whose pixels do not fill its size");

    // A file is not even begun for such a picture.
    const test::TempDir dir;
    EXPECT_EQ(error_of([&] { write_png_file(dir / "bad.png", bad); }),
              "cannot write an image whose pixels do not fill its size");
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.png"));
    // The folder must be empty, so a leftover under some other name would fail the test too.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Png, RefusesToDecodeWhatIsNoPngOrTooLarge) {
    const std::vector<std::uint8_t> good = encode_png(small_image());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string error;  // what the message starts with
    };
    // The cut at 60 bytes keeps the signature and the whole IHDR chunk, 33 bytes together, but
    // ends before any pixel data. 8192 x 8193 is 67117056 pixels, one row more than 2^26 =
    // 67108864.
    const std::vector<Case> cases{
        {"nothing", {}, "cannot read PNG: "},
        {"text", {'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'}, "cannot read PNG: "},
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 60), "cannot read PNG: "},
        // Refused by its header's size, before anything is allocated for it.
        {"a pixel over 2^26", with_header_size(good, 8192, 8193), "cannot read PNG: 8192 x 8193 pixels is too large"},
        {"as large as libpng reads", with_header_size(good, 1'000'000, 1'000'000),
         "cannot read PNG: 1000000 x 1000000 pixels is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = error_of([&] { decode_png(c.bytes); });
        // rfind from position 0 matches only at the start, so this is a test for a prefix. What
        // follows it may be libpng's own wording, so the next check asks only that some cause is
        // given.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_GT(error.size(), std::string("cannot read PNG: ").size()) << error;
    }
}

TEST(Png, FileErrorsNameTheFileAndTheCause) {
    const test::TempDir dir;
    write_png_file(dir / "good.png", small_image());
    const std::vector<std::uint8_t> good = file_bytes(dir / "good.png");
    write_bytes(dir / "text.png", {'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'});
    write_bytes(dir / "cut.png", std::vector<std::uint8_t>(good.begin(), good.begin() + 60));

    const std::string missing = (dir / "missing" / "x.png").string();
    // The same missing folder is reported in two ways: the writer names the folder as the trouble,
    // the reader the file it cannot open.
    EXPECT_EQ(error_of([&] { write_png_file(missing, small_image()); }),
              missing + ": cannot write in its folder: No such file or directory");
    EXPECT_EQ(error_of([&] { read_png_file(missing); }), missing + ": cannot open: No such file or directory");

    const std::string text = (dir / "text.png").string();
    // The path comes first and the decoder's message follows, so a fault in the contents can be
    // traced to its file.
    EXPECT_EQ(error_of([&] { read_png_file(text); }).rfind(text + ": cannot read PNG: ", 0), 0u);
    const std::string cut = (dir / "cut.png").string();
    EXPECT_EQ(error_of([&] { read_png_file(cut); }).rfind(cut + ": cannot read PNG: ", 0), 0u);

    // Only a regular file or a pipe is read: a device, which need never end,
    // is refused before it is read, and a folder too.
    EXPECT_EQ(error_of([&] { read_png_file("/dev/zero"); }), "/dev/zero: not a regular file or a pipe");
    EXPECT_EQ(error_of([&] { read_png_file(dir.path()); }), dir.path().string() + ": not a regular file or a pipe");
}

TEST(Png, ReportsAFullDiskAndKeepsTheEarlierFile) {
    const test::TempDir dir;
    const std::filesystem::path path = dir / "screen.png";
    write_bytes(path, {'o', 'l', 'd'});
    // A file-size limit below the picture's size fills the disk for this child.
    IndexedImage noisy{64, 64, std::vector<std::uint8_t>(64 * 64), {}};
    std::uint32_t state = 2463534242u;  // xorshift32: noise that does not compress
    for (std::uint8_t& p : noisy.pixels) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // At four bits a pixel the noise needs about 64 * 64 / 2 = 2048 bytes, well above the
        // limit of 512 set below.
        p = static_cast<std::uint8_t>(state % 16);
    }
    // A process cannot raise a lowered hard limit again without privilege, so the limit is set in
    // a child. The child answers 0 for the expected message, 1 for another outcome and 2 if the
    // limit could not be set.
    const std::optional<int> status = test::in_child(
        [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{512, 512};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
            return error_of([&] { write_png_file(path, noisy); }) == path.string() + ": cannot write: File too large"
                       ? 0
                       : 1;
        },
        false);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    // Read by the parent after the child has ended: the failed write must have neither emptied nor
    // replaced the old contents.
    EXPECT_EQ(file_bytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

TEST(Png, RefusesADeviceSuchAsAFullDevice) {
    // A full device (1, 7) of the test's own, never the system's /dev/full.
    const test::TempDir dir;
    const std::filesystem::path device = dir / "full";
    // Making a device node takes privilege, so for an ordinary user the test is skipped rather
    // than failed.
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0) GTEST_SKIP() << "cannot make a device node";
    // The message shows that the device was refused for what it is; a write that was tried would
    // have reported a lack of space.
    EXPECT_EQ(error_of([&] { write_png_file(device, small_image()); }),
              device.string() + ": is a device, not a regular file; not written");
}

}  // namespace
}  // namespace torveld::codecs
