// torveld-image run as a user runs it: the round trip from PNG to memory-image
// file and back, the colour mapping with and without dithering, the size
// limits, info, and the exit statuses.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "pc/vga/colours.h"
#include "name_takers.h"
#include "png_file.h"
#include "png_header_bytes.h"
#include "services/image_block.h"
#include "temp_dir.h"

namespace torveld {
namespace {

namespace fs = std::filesystem;
using platform::Rgb;
using vga::IndexedImage;
using vga::RgbImage;

const fs::path screenshot_dir = TORVELD_SCREENSHOT_DIR;

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TorveldImageTest : public ::testing::Test {
protected:
    // Runs the tool with the arguments (paths without quotes in them).
    ToolRun tool(const std::string& arguments) {
        const fs::path out = scratch.path() / "stdout";
        const fs::path err = scratch.path() / "stderr";
        const std::string command = std::string("'") + TORVELD_IMAGE_TOOL + "' " + arguments + " >'" +
                                    out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    }
    // Runs the tool in the scratch folder after the shell commands setup,
    // with its standard output sent where output says (a shell redirection
    // such as ">/dev/full"); standard error is kept.
    ToolRun tool_writing_to(const std::string& arguments, const std::string& output, const std::string& setup = "") {
        const fs::path err = scratch.path() / "stderr";
        const std::string command = std::string("cd '") + scratch.path().string() + "' && " + setup + "'" +
                                    TORVELD_IMAGE_TOOL + "' " + arguments + " " + output + " 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", slurp(err)};
    }
    [[nodiscard]] std::string in_scratch(const std::string& name) const { return (scratch.path() / name).string(); }

    test::TempDir scratch;
};

const std::array<Rgb, 16> mode9 = vga::default_palette(9);

// A picture in the sixteen mode-9 colours, every one of them used, 37 pixels
// wide so its plane-rows end in a part-used byte.
IndexedImage sixteen_colour_picture() {
    IndexedImage picture{37, 11, {}, mode9};
    for (int y = 0; y < picture.height_px; ++y) {
        for (int x = 0; x < picture.width_px; ++x) picture.pixels.push_back(static_cast<std::uint8_t>((x / 2 + y * 3) % 16));
    }
    return picture;
}

RgbImage uniform_rgb(int width, int height, Rgb colour) {
    return RgbImage{width, height, std::vector<Rgb>(static_cast<std::size_t>(width * height), colour)};
}

// Writes an RGB picture as a PNG through a palette of its own colours.
void write_rgb_png(const fs::path& path, const RgbImage& picture) {
    IndexedImage indexed{picture.width_px, picture.height_px, {}, {}};
    std::vector<Rgb> colours;
    for (const Rgb& c : picture.pixels) {
        auto it = std::find(colours.begin(), colours.end(), c);
        if (it == colours.end()) {
            colours.push_back(c);
            it = colours.end() - 1;
        }
        indexed.pixels.push_back(static_cast<std::uint8_t>(it - colours.begin()));
    }
    ASSERT_LE(colours.size(), 16u);
    std::copy(colours.begin(), colours.end(), indexed.palette.begin());
    image_tool::write_png_file(path, indexed);
}

BlockPixels block_in(const fs::path& file) {
    const std::string bytes = slurp(file);
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    EXPECT_GE(data.size(), memory_image_header_bytes);
    return decode_image_block(std::span(data).subspan(memory_image_header_bytes)).value_or(BlockPixels{});
}

TEST_F(TorveldImageTest, ASixteenColourPictureComesBackUnchanged) {
    image_tool::write_png_file(in_scratch("in.png"), sixteen_colour_picture());
    for (const char* option : {"", "--dither "}) {
        SCOPED_TRACE(option);
        const ToolRun to_file = tool(std::string("from-png ") + option + in_scratch("in.png") + " " + in_scratch("pic.sc"));
        ASSERT_EQ(to_file.status, 0) << to_file.err;
        const ToolRun to_png = tool("to-png " + in_scratch("pic.sc") + " " + in_scratch("back.png"));
        ASSERT_EQ(to_png.status, 0) << to_png.err;
        const RgbImage in = image_tool::read_png_file(in_scratch("in.png"));
        const RgbImage back = image_tool::read_png_file(in_scratch("back.png"));
        EXPECT_EQ(back.width_px, in.width_px);
        EXPECT_EQ(back.height_px, in.height_px);
        EXPECT_TRUE(back.pixels == in.pixels);
        // The file is a memory-image file holding exactly the block.
        const std::string file = slurp(in_scratch("pic.sc"));
        EXPECT_EQ(file.size(), memory_image_header_bytes + image_block_bytes(37, 11));
        EXPECT_EQ(static_cast<std::uint8_t>(file[0]), memory_image_signature);
    }
}

TEST_F(TorveldImageTest, EachPixelBecomesTheNearestColour) {
    RgbImage picture = uniform_rgb(4, 1, {});
    picture.pixels = {{160, 10, 10}, {250, 250, 100}, {20, 20, 20}, {90, 80, 250}};
    write_rgb_png(in_scratch("near.png"), picture);
    ASSERT_EQ(tool("from-png " + in_scratch("near.png") + " " + in_scratch("near.sc")).status, 0);
    EXPECT_EQ(block_in(in_scratch("near.sc")).pixels, (std::vector<std::uint8_t>{4, 14, 0, 9}));
}

TEST_F(TorveldImageTest, DitheringMixesColoursWhereNoneIsNear) {
    // Middle grey lies between dark grey (85) and light grey (170).
    write_rgb_png(in_scratch("grey.png"), uniform_rgb(16, 16, {128, 128, 128}));
    ASSERT_EQ(tool("from-png " + in_scratch("grey.png") + " " + in_scratch("plain.sc")).status, 0);
    ASSERT_EQ(tool("from-png --dither " + in_scratch("grey.png") + " " + in_scratch("dithered.sc")).status, 0);
    const BlockPixels plain = block_in(in_scratch("plain.sc"));
    EXPECT_EQ(std::set<std::uint8_t>(plain.pixels.begin(), plain.pixels.end()), std::set<std::uint8_t>{7});
    const BlockPixels dithered = block_in(in_scratch("dithered.sc"));
    double level = 0;
    for (const std::uint8_t p : dithered.pixels) level += mode9[p].r;
    level /= static_cast<double>(dithered.pixels.size());
    EXPECT_GE(std::set<std::uint8_t>(dithered.pixels.begin(), dithered.pixels.end()).size(), 2u);
    EXPECT_NEAR(level, 128, 8);
}

TEST_F(TorveldImageTest, RefusesPicturesTooLargeForTheScreenOrTheBuffer) {
    struct Case {
        int width;
        int height;
        int status;
        const char* words;
    };
    for (const Case c : {Case{641, 10, 1, "larger than the 640 x 350 screen"}, Case{10, 351, 1, "larger than the 640 x 350 screen"},
                         Case{640, 100, 1, "more than the 32000 bytes"}, Case{639, 99, 0, ""}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        write_rgb_png(in_scratch("big.png"), uniform_rgb(c.width, c.height, {0, 0, 170}));
        fs::remove(in_scratch("big.sc"));
        const ToolRun run = tool("from-png " + in_scratch("big.png") + " " + in_scratch("big.sc"));
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
        EXPECT_EQ(fs::exists(in_scratch("big.sc")), c.status == 0);
    }
}

TEST_F(TorveldImageTest, WritesOnlyOverNothingOrARegularFile) {
    write_rgb_png(in_scratch("in.png"), uniform_rgb(8, 2, {0, 0, 170}));
    std::ofstream(scratch.path() / test::kept_file_name) << test::kept_text;
    struct Case {
        const char* what;
        std::function<bool(const fs::path& out)> prepare;  // false: cannot be made here, left out
        const char* refusal;  // nullptr: written
    };
    std::vector<Case> cases = {
        {"a regular file",
         [](const fs::path& out) {
             std::ofstream(out) << "old";
             return true;
         },
         nullptr},
        // The name a temporary of the old tool took: a link there catches nothing.
        {"a link where a temporary might go",
         [](const fs::path& out) { return test::name_taker::link_to_a_file(out.string() + ".partial"); }, nullptr},
    };
    for (const test::NameTaker& taker : test::name_takers) cases.push_back({taker.what, taker.take, taker.refusal});
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path out = scratch.path() / ("out-" + std::to_string(++number) + ".sc");
        if (!c.prepare(out)) continue;
        const fs::file_type type_before = fs::symlink_status(out).type();
        const ToolRun run = tool("from-png " + in_scratch("in.png") + " " + out.string());
        EXPECT_TRUE(test::kept_file_intact(scratch.path()));
        if (c.refusal == nullptr) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(block_in(out).width_px, 8);
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("torveld-image: " + out.string() + ": " + c.refusal), std::string::npos) << run.err;
            EXPECT_EQ(fs::symlink_status(out).type(), type_before);
        }
    }
    // No temporary is left behind.
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
}

TEST_F(TorveldImageTest, RefusesAnOutputThatIsItsInput) {
    // The same file by its name, by another path to it, or by a hard link:
    // refused before it is read, and left as it was.
    write_rgb_png(in_scratch("in.png"), uniform_rgb(8, 2, {0, 0, 170}));
    ASSERT_EQ(tool("from-png " + in_scratch("in.png") + " " + in_scratch("shot.sc")).status, 0);
    fs::create_hard_link(scratch.path() / "in.png", scratch.path() / "in-linked.png");
    fs::create_hard_link(scratch.path() / "shot.sc", scratch.path() / "shot-linked.sc");
    struct Case {
        const char* what;
        std::string command;
        std::string input;
        std::string output;
    };
    const std::string dotted = (scratch.path() / "." / "shot.sc").string();
    const Case cases[] = {
        {"from-png, the same name", "from-png", in_scratch("in.png"), in_scratch("in.png")},
        {"from-png --dither, a hard link", "from-png --dither", in_scratch("in.png"), in_scratch("in-linked.png")},
        {"to-png, the same name", "to-png", in_scratch("shot.sc"), in_scratch("shot.sc")},
        {"to-png, another path", "to-png", in_scratch("shot.sc"), dotted},
        {"to-png, a hard link", "to-png", in_scratch("shot.sc"), in_scratch("shot-linked.sc")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = slurp(c.input);
        const ToolRun run = tool(c.command + " " + c.input + " " + c.output);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "torveld-image: " + c.output + ": is the input file " + c.input + " itself; not written\n");
        EXPECT_EQ(slurp(c.input), before);
    }
    // Another file of the same content is no input.
    fs::copy_file(scratch.path() / "in.png", scratch.path() / "copy.png");
    EXPECT_EQ(tool("from-png " + in_scratch("in.png") + " " + in_scratch("copy.png")).status, 0);
}

TEST_F(TorveldImageTest, ShowsABuiltScreenshotInTheMode9Colours) {
    ASSERT_EQ(tool("to-png " + (screenshot_dir / "fmkit.sc1").string() + " " + in_scratch("sc1.png")).status, 0);
    const RgbImage picture = image_tool::read_png_file(in_scratch("sc1.png"));
    const BlockPixels block = block_in(screenshot_dir / "fmkit.sc1");
    ASSERT_EQ(picture.width_px, 639);
    ASSERT_EQ(picture.height_px, 90);
    for (std::size_t i = 0; i < block.pixels.size(); ++i) ASSERT_EQ(picture.pixels[i], mode9[block.pixels[i]]) << i;
}

TEST_F(TorveldImageTest, InfoGivesTheHeaderAndTheBlockSize) {
    const ToolRun run = tool("info " + (screenshot_dir / "fmkit.sc2").string());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "signature  0xFD\n"
              "segment    0x0000\n"
              "offset     0x0000\n"
              "length     28484 bytes\n"
              "file       28491 bytes, 0 after the image\n"
              "block      639 x 89 pixels, 28484 bytes\n"
              "fits       the image buffer; the mode-9 screen\n");
}

TEST_F(TorveldImageTest, BadFilesFailWithAMessage) {
    scratch.write("unsigned.sc", {0xFE, 0, 0, 0, 0, 0, 0});
    scratch.write("short.sc", {0xFD, 0, 0, 0, 0, 10, 0, 1, 2});
    scratch.write("empty-block.sc", make_memory_image_file(std::vector<std::uint8_t>{0, 0, 5, 0}));
    scratch.write("cut-block.sc", make_memory_image_file(std::vector<std::uint8_t>{16, 0, 2, 0, 1, 2, 3}));
    struct Case {
        std::string arguments;
        const char* words;
    };
    for (const Case& c : {Case{"to-png " + in_scratch("missing.sc") + " x.png", "no such file"},
                          Case{"to-png " + in_scratch("unsigned.sc") + " x.png", "not a memory-image file (first byte 0xFE"},
                          Case{"info " + in_scratch("short.sc"), "gives 10 image bytes, but only 2 follow"},
                          Case{"to-png " + in_scratch("empty-block.sc") + " x.png", "empty (0 x 5 pixels)"},
                          Case{"to-png " + in_scratch("cut-block.sc") + " x.png", "needs 20 bytes, but the image holds 7"},
                          Case{"from-png " + in_scratch("missing.png") + " x.sc", "missing.png"}}) {
        const ToolRun run = tool(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
    }
}

TEST_F(TorveldImageTest, ABadCommandLineIsAUsageError) {
    for (const char* arguments : {"", "convert a b", "to-png onlyone", "from-png a", "from-png --sharpen a b", "info",
                                  "--help extra", "--version extra"}) {
        const ToolRun run = tool(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.err.find("usage: torveld-image"), std::string::npos) << arguments;
    }
    const ToolRun help = tool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("from-png [--dither] IN.png OUT"), std::string::npos);
}

TEST_F(TorveldImageTest, ShowsTheVersionOfTheShowItBelongsTo) {
    const ToolRun version = tool("--version");
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_TRUE(version.err.empty()) << version.err;
    const std::string command = std::string("'") + TORVELD_PROGRAM + "' --version >'" + in_scratch("show") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string show_version = slurp(in_scratch("show"));
    ASSERT_TRUE(show_version.starts_with("torveld ")) << show_version;
    EXPECT_EQ(version.out, "torveld-image " + show_version.substr(std::string("torveld ").size()));
}

TEST_F(TorveldImageTest, WhatCannotBeWrittenToStandardOutputIsAFailureWithItsCause) {
    const std::string info = "info " + (screenshot_dir / "fmkit.sc1").string();
    // A FIFO opened at both ends, then its reading end closed: descriptor 7
    // is a pipe whose reader has gone.
    const std::string pipe_without_reader = "mkfifo fifo && exec 6<>fifo 7>fifo && exec 6<&- && ";
    struct Case {
        const char* what;
        std::string arguments;
        const char* output;
        std::string setup;
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"info to a full disk", info, ">/dev/full", "", "No space left on device"},
        {"help to a full disk", "--help", ">/dev/full", "", "No space left on device"},
        {"info to a closed standard output", info, ">&-", "", "Bad file descriptor"},
        {"info into a pipe whose reader has gone", info, ">&7", pipe_without_reader, "Broken pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(in_scratch("fifo"));
        const ToolRun run = tool_writing_to(c.arguments, c.output, c.setup);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("torveld-image: cannot write to standard output: ") + c.cause + "\n");
    }
}

TEST_F(TorveldImageTest, APictureIsRefusedByItsHeadersSizeBeforeItIsDecoded) {
    // The header claims 8192 x 8192 pixels (a picture of 192 MiB once
    // decoded) over the pixels of a small one: refused for its size, and not
    // as the broken PNG a decoder would find.
    write_rgb_png(in_scratch("small.png"), uniform_rgb(8, 2, {0, 0, 170}));
    const std::string small = slurp(in_scratch("small.png"));
    const std::vector<std::uint8_t> huge =
        test::with_header_size(std::vector<std::uint8_t>(small.begin(), small.end()), 8192, 8192);
    scratch.write("huge.png", huge);
    const ToolRun run = tool("from-png " + in_scratch("huge.png") + " " + in_scratch("huge.sc"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "torveld-image: " + in_scratch("huge.png") +
                           ": 8192 x 8192 pixels is larger than the 640 x 350 screen of mode 9\n");
    EXPECT_FALSE(fs::exists(in_scratch("huge.sc")));
}

TEST_F(TorveldImageTest, FromPngReadsAPipeUpToTheLargestPictureThatFitsButNoDevice) {
    write_rgb_png(in_scratch("in.png"), uniform_rgb(8, 2, {0, 0, 170}));
    ASSERT_EQ(tool("from-png " + in_scratch("in.png") + " " + in_scratch("from-file.sc")).status, 0);
    const std::uint64_t bound = image_tool::png_byte_bound(640, 350);
    struct Case {
        const char* what;
        std::string command;
        std::string error;  // empty: made, the same as from the file
    };
    const std::string tool_path = std::string("'") + TORVELD_IMAGE_TOOL + "'";
    const std::vector<Case> cases = {
        {"a picture through a pipe", "cat in.png | " + tool_path + " from-png /dev/stdin out.sc", ""},
        {"a stream longer than any picture that fits",
         "head -c " + std::to_string(bound + 1) + " /dev/zero | " + tool_path + " from-png /dev/stdin out.sc",
         "torveld-image: /dev/stdin: more than " + std::to_string(bound) + " bytes"},
        {"a device", tool_path + " from-png /dev/zero out.sc",
         "torveld-image: /dev/zero: not a regular file or a pipe\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(in_scratch("out.sc"));
        const std::string command = "cd '" + scratch.path().string() + "' && " + c.command + " 2>err";
        const int status = std::system(command.c_str());
        const std::string err = slurp(in_scratch("err"));
        if (c.error.empty()) {
            EXPECT_EQ(status, 0) << err;
            EXPECT_EQ(slurp(in_scratch("out.sc")), slurp(in_scratch("from-file.sc")));
        } else {
            EXPECT_NE(status, 0);
            EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
            EXPECT_FALSE(fs::exists(in_scratch("out.sc")));
        }
    }
}

}  // namespace
}  // namespace torveld
