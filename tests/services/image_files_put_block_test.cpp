// put_block on small blocks in screen mode 9: the five actions, the bit-plane
// layout at any x, the pixels around the rectangle, and the refusals that
// leave the screen as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "services/image_files.h"
#include "test_support.h"

namespace torveld {
namespace {

using test::failure_of;
using test::RecordingFailure;

class PutBlockTest : public ::testing::Test {
protected:
    void SetUp() override { screen.set_screen_mode(9); }

    // Writes the block into the ImageBuffer at offset, as far as the buffer reaches.
    void store(const BlockPixels& picture, std::size_t offset = 0) {
        const std::vector<std::uint8_t> block = encode_image_block(picture);
        const std::span<std::uint8_t> room = images.image_buffer().data().subspan(offset);
        std::copy_n(block.begin(), std::min(block.size(), room.size()), room.begin());
    }

    // Every screen pixel gets a colour of its own place, so any stray write shows.
    void fill_screen_pattern() {
        ScreenState& state = screen.mutable_state();
        for (int y = 0; y < state.info.height_px; ++y) {
            for (int x = 0; x < state.info.width_px; ++x) state.put_pixel(x, y, pattern(x, y));
        }
    }
    static std::uint8_t pattern(int x, int y) { return static_cast<std::uint8_t>((x * 7 + y * 3) % 16); }

    [[nodiscard]] const std::vector<std::uint8_t>& pixels() const { return screen.state().contents.pixels; }

    RecordingFailure failure;
    Screen screen{failure};
    ImageFiles images{screen, failure};
};

BlockPixels uniform_block(int width, int height, std::uint8_t colour) {
    return BlockPixels{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), colour)};
}

// A block whose pixel colours vary in both directions.
BlockPixels varied_block(int width, int height) {
    BlockPixels picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) picture.pixels.push_back(static_cast<std::uint8_t>((x * 5 + y * 11 + 3) % 16));
    }
    return picture;
}

struct ActionCase {
    PutAction action;
    std::uint8_t (*expected)(std::uint8_t screen, std::uint8_t block);
};

TEST_F(PutBlockTest, EachActionCombinesEveryScreenColourWithEveryBlockColour) {
    // Column i of the block has colour i; row j of the screen under it colour j.
    BlockPixels block{16, 16, {}};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) block.pixels.push_back(static_cast<std::uint8_t>(x));
    }
    const ActionCase cases[] = {
        {PutAction::or_colours, [](std::uint8_t s, std::uint8_t b) { return static_cast<std::uint8_t>(s | b); }},
        {PutAction::and_colours, [](std::uint8_t s, std::uint8_t b) { return static_cast<std::uint8_t>(s & b); }},
        {PutAction::inverted, [](std::uint8_t, std::uint8_t b) { return static_cast<std::uint8_t>(15 - b); }},
        {PutAction::copy, [](std::uint8_t, std::uint8_t b) { return b; }},
        {PutAction::xor_colours, [](std::uint8_t s, std::uint8_t b) { return static_cast<std::uint8_t>(s ^ b); }},
    };
    store(block);
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        ScreenState& state = screen.mutable_state();
        for (int j = 0; j < 16; ++j) {
            for (int i = 0; i < 16; ++i) state.put_pixel(3 + i, 5 + j, static_cast<std::uint8_t>(j));
        }
        images.put_block(3, 5, 0, c.action);
        for (int j = 0; j < 16; ++j) {
            for (int i = 0; i < 16; ++i) {
                ASSERT_EQ(state.pixel(3 + i, 5 + j),
                          c.expected(static_cast<std::uint8_t>(j), static_cast<std::uint8_t>(i)))
                    << "s " << j << " b " << i;
            }
        }
    }
}

TEST_F(PutBlockTest, PlaneBitsLandOnTheirPixelsAtAnyWidthAndColumn) {
    for (const int width : {1, 7, 8, 9, 15, 16, 17, 23}) {
        for (const int x : {0, 1, 5, 8, 13}) {
            SCOPED_TRACE(testing::Message() << "width " << width << " x " << x);
            const BlockPixels block = varied_block(width, 3);
            store(block);
            // The unused low bits of every plane-row's last byte are set: they
            // must not reach the screen.
            const std::size_t plane_bytes = plane_row_bytes(static_cast<std::size_t>(width));
            if (width % 8 != 0) {
                const auto unused = static_cast<std::uint8_t>((1u << (8 - width % 8)) - 1);
                for (std::size_t row = 0; row < 3 * 4; ++row) {
                    images.image_buffer().data()[4 + row * plane_bytes + plane_bytes - 1] |= unused;
                }
            }
            fill_screen_pattern();
            const int y = 7;
            images.put_block(static_cast<std::int16_t>(x), y, 0, PutAction::copy);
            for (int py = 0; py < 20; ++py) {
                for (int px = 0; px < 48; ++px) {
                    const bool inside = px >= x && px < x + width && py >= y && py < y + 3;
                    ASSERT_EQ(screen.state().pixel(px, py), inside ? block.at(px - x, py - y) : pattern(px, py))
                        << "at " << px << ", " << py;
                }
            }
        }
    }
}

TEST_F(PutBlockTest, TheBitLayoutIsPlaneByPlaneAndRowByRow) {
    // One row of 9 pixels: plane-rows of 2 bytes, planes 0 to 3 in order.
    const std::uint8_t bytes[] = {9, 0, 1, 0,             // width 9, height 1
                                  0b1000'0000, 0b1000'0000,  // plane 0: pixels 0 and 8
                                  0b0100'0000, 0b0000'0000,  // plane 1: pixel 1
                                  0b0010'0000, 0b1000'0000,  // plane 2: pixels 2 and 8
                                  0b0001'0001, 0b0111'1111}; // plane 3: pixels 3 and 7; the rest unused
    std::copy(std::begin(bytes), std::end(bytes), images.image_buffer().data().begin());
    images.put_block(0, 0, 0, PutAction::copy);
    const std::uint8_t expected[] = {1, 2, 4, 8, 0, 0, 0, 8, 5, 0};
    for (int x = 0; x < 10; ++x) EXPECT_EQ(screen.state().pixel(x, 0), expected[x]) << x;
    EXPECT_EQ(images.image_buffer().element(1), 9);
    EXPECT_EQ(images.image_buffer().element(2), 1);
}

TEST_F(PutBlockTest, AWidestBlockAtColumnOneReachesTheLastColumnAndSparesColumnZero) {
    store(uniform_block(639, 2, 12));
    fill_screen_pattern();
    images.put_block(1, 1, 0, PutAction::copy);
    for (int y = 1; y <= 2; ++y) {
        EXPECT_EQ(screen.state().pixel(0, y), pattern(0, y));
        EXPECT_EQ(screen.state().pixel(1, y), 12);
        EXPECT_EQ(screen.state().pixel(639, y), 12);
    }
    EXPECT_EQ(screen.state().pixel(5, 0), pattern(5, 0));
    EXPECT_EQ(screen.state().pixel(5, 3), pattern(5, 3));
}

TEST_F(PutBlockTest, ABlockEndingOnTheLastRowIsDrawn) {
    store(uniform_block(5, 10, 9));
    images.put_block(100, 340, 0, PutAction::copy);
    EXPECT_EQ(screen.state().pixel(100, 349), 9);
    EXPECT_EQ(screen.state().pixel(104, 340), 9);
}

TEST_F(PutBlockTest, AnAllZeroBlockClearsItsRectangle) {
    store(uniform_block(10, 4, 0));
    fill_screen_pattern();
    images.put_block(2, 2, 0, PutAction::copy);
    for (int y = 2; y < 6; ++y) {
        for (int x = 2; x < 12; ++x) ASSERT_EQ(screen.state().pixel(x, y), 0);
    }
}

TEST_F(PutBlockTest, RefusedBlocksDrawNothing) {
    struct Case {
        const char* what;
        BlockPixels block;
        std::int16_t x;
        std::int16_t y;
    };
    const Case cases[] = {
        {"one column too far right", uniform_block(639, 2, 12), 2, 1},
        {"last row on row 350", uniform_block(5, 10, 9), 100, 341},
        {"left of the screen", uniform_block(5, 5, 9), -1, 0},
        {"above the screen", uniform_block(5, 5, 9), 0, -1},
        {"wider than the screen", uniform_block(641, 1, 9), 0, 0},
        {"width 0", BlockPixels{0, 5, {}}, 10, 10},
        {"height 0", BlockPixels{5, 0, {}}, 10, 10},
        {"longer than the buffer", uniform_block(640, 100, 9), 0, 0},
    };
    fill_screen_pattern();
    const std::vector<std::uint8_t> before = pixels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store(c.block);
        const std::uint64_t generation = screen.state().contents.generation;
        EXPECT_EQ(failure_of([&] { images.put_block(c.x, c.y, 0, PutAction::copy); }), error::illegal_function_call);
        EXPECT_EQ(pixels(), before);
        EXPECT_EQ(screen.state().contents.generation, generation);
        // The cursor moves before the block is looked at.
        EXPECT_EQ(screen.state().graphics_cursor.x, c.x);
        EXPECT_EQ(screen.state().graphics_cursor.y, c.y);
    }
}

TEST_F(PutBlockTest, TheLongestBlockTheBufferHoldsIsDrawn) {
    // 640 x 99 takes 31,684 bytes; 640 x 100 would take 32,004.
    EXPECT_EQ(image_block_bytes(640, 99), 31'684u);
    store(uniform_block(640, 99, 14));
    images.put_block(0, 0, 0, PutAction::copy);
    EXPECT_EQ(screen.state().pixel(639, 98), 14);
}

TEST_F(PutBlockTest, NothingIsReadPastTheBuffersEnd) {
    ImageBuffer& buffer = images.image_buffer();
    // A 1 x 1 block needs 8 bytes: it fits at offset 31,992 and not at 31,993.
    write_word(buffer.data(), 31'992, 1);
    write_word(buffer.data(), 31'994, 1);
    images.put_block(0, 0, 31'992, PutAction::copy);
    write_word(buffer.data(), 31'993, 1);
    write_word(buffer.data(), 31'995, 1);
    EXPECT_EQ(failure_of([&] { images.put_block(0, 0, 31'993, PutAction::copy); }), error::illegal_function_call);
    // A header that does not lie in the buffer is never read.
    for (const std::size_t offset : {31'997u, 31'999u, 32'000u, 40'000u}) {
        EXPECT_EQ(failure_of([&] { images.put_block(0, 0, offset, PutAction::copy); }),
                  error::illegal_function_call)
            << offset;
    }
}

TEST_F(PutBlockTest, ABlockCanStartAnywhereInTheBuffer) {
    store(varied_block(12, 3), ImageBuffer::offset_of(51));
    images.put_block(20, 30, ImageBuffer::offset_of(51), PutAction::copy);
    const BlockPixels block = varied_block(12, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 12; ++x) ASSERT_EQ(screen.state().pixel(20 + x, 30 + y), block.at(x, y));
    }
}

TEST_F(PutBlockTest, TheBlockStaysAsItWasAndCanBePutAgain) {
    store(varied_block(20, 4));
    const ImageBuffer before = images.image_buffer();
    images.put_block(0, 0, 0, PutAction::xor_colours);
    images.put_block(0, 0, 0, PutAction::xor_colours);
    EXPECT_TRUE(std::equal(before.data().begin(), before.data().end(), images.image_buffer().data().begin()));
    for (int x = 0; x < 20; ++x) EXPECT_EQ(screen.state().pixel(x, 0), 0);  // XOR twice gives back the screen
}

TEST_F(PutBlockTest, TheGraphicsCursorStaysAtTheUpperLeftCorner) {
    store(uniform_block(30, 20, 3));
    images.put_block(1, 91, 0, PutAction::copy);
    EXPECT_EQ(screen.state().graphics_cursor.x, 1);
    EXPECT_EQ(screen.state().graphics_cursor.y, 91);
}

TEST_F(PutBlockTest, DrawingMarksTheScreenChanged) {
    store(uniform_block(3, 3, 3));
    const std::uint64_t generation = screen.state().contents.generation;
    images.put_block(0, 0, 0, PutAction::copy);
    EXPECT_GT(screen.state().contents.generation, generation);
}

TEST_F(PutBlockTest, TextModeAndUnknownActionsAreIllegal) {
    store(uniform_block(3, 3, 3));
    EXPECT_EQ(failure_of([&] { images.put_block(0, 0, 0, static_cast<PutAction>(5)); }), error::illegal_function_call);
    EXPECT_EQ(failure_of([&] { images.put_block(0, 0, 0, static_cast<PutAction>(-1)); }), error::illegal_function_call);
    screen.set_screen_mode(0);
    EXPECT_EQ(failure_of([&] { images.put_block(7, 8, 0, PutAction::copy); }), error::illegal_function_call);
    EXPECT_EQ(screen.state().graphics_cursor.x, 7);
    EXPECT_EQ(screen.state().graphics_cursor.y, 8);
}

TEST_F(PutBlockTest, InMode12TheLastRowIs479) {
    screen.set_screen_mode(12);
    store(uniform_block(4, 10, 6));
    images.put_block(0, 470, 0, PutAction::copy);
    EXPECT_EQ(screen.state().pixel(0, 479), 6);
    EXPECT_EQ(failure_of([&] { images.put_block(0, 471, 0, PutAction::copy); }), error::illegal_function_call);
}

}  // namespace
}  // namespace torveld
