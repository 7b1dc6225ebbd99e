// The size a PNG's header gives, read without decoding its pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "codecs/png.h"
#include "codecs/png_header.h"
#include "png_header_bytes.h"

namespace torveld::codecs {
namespace {

TEST(PngHeader, GivesTheSizeWithoutDecodingAndRefusesWhatIsNoPng) {
    vga::IndexedImage picture{7, 3, std::vector<std::uint8_t>(21, 1), {}};
    const std::vector<std::uint8_t> png = encode_png(picture);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint32_t width_px;
        std::uint32_t height_px;
    };
    // A header that claims more pixels than its data holds is read all the
    // same: nothing past the header is looked at.
    const Case cases[] = {
        {"a picture", png, 7, 3},
        {"a huge claim over a small picture", test::with_header_size(png, 8192, 8192), 8192, 8192},
        {"the largest claim libpng takes", test::with_header_size(png, 1'000'000, 1'000'000), 1'000'000, 1'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PngSize size = png_size(c.bytes);
        EXPECT_EQ(size.width_px, c.width_px);
        EXPECT_EQ(size.height_px, c.height_px);
    }
    for (const std::vector<std::uint8_t>& bad : {std::vector<std::uint8_t>{'n', 'o'},
                                                  std::vector<std::uint8_t>(png.begin(), png.begin() + 20)}) {
        try {
            (void)png_size(bad);
            ADD_FAILURE() << "no error for " << bad.size() << " bytes";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("cannot read PNG: ", 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace torveld::codecs
