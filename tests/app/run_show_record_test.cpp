// The show recorded with --record on the headless back end, read back with
// libpng: the notice page's picture, the final screen and the timeline.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_show.h"
#include "child_process.h"
#include "name_takers.h"
#include "pc/vga/font.h"
#include "backends/headless/headless_platform.h"
#include "platform/platform_error.h"
#include "recording/recorder.h"
#include "png_file.h"
#include "recorded_show.h"
#include "temp_dir.h"

namespace torveld {
namespace {

using platform::Rgb;
using vga::RgbImage;

constexpr Rgb blue{0, 0, 170};
constexpr Rgb red{170, 0, 0};
constexpr Rgb light_cyan{85, 255, 255};
constexpr Rgb yellow{255, 255, 85};
constexpr Rgb white{255, 255, 255};

using test::RecordedShow;
using test::show_durations;

std::vector<std::string> lines_of(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string pause_file(std::size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "pause-%02zu.png", number);
    return name;
}

Rgb at(const RgbImage& image, int x, int y) { return image.pixels[static_cast<std::size_t>(y * image.width_px + x)]; }

// Checks one character cell: the glyph's pixels in `fg`, the rest of the cell
// in `bg`. The cell is 8 pixels wide, or 9 in text mode, whose ninth column
// is background for the characters checked here.
void expect_glyph_cell(const RgbImage& image, int cell_width_px, int cell_height_px, int row, int column,
                       std::uint8_t code, Rgb fg, Rgb bg) {
    const std::span<const std::uint8_t> glyph = vga::glyph(code, cell_height_px);
    for (int y = 0; y < cell_height_px; ++y) {
        for (int x = 0; x < cell_width_px; ++x) {
            const bool on = x < 8 && (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
            ASSERT_EQ(at(image, (column - 1) * cell_width_px + x, (row - 1) * cell_height_px + y), on ? fg : bg)
                << "row " << row << " column " << column << " code " << int{code} << " pixel " << x << ", " << y;
        }
    }
}

// A text cell of the 720 x 400 text-mode picture.
void expect_text_cell(const RgbImage& image, int row, int column, std::uint8_t code, Rgb fg, Rgb bg) {
    expect_glyph_cell(image, 9, 16, row, column, code, fg, bg);
}

TEST(RecordShow, TheNoticePageIsTheFirstPicture) {
    const RecordedShow show;
    ASSERT_EQ(show.status, 0);
    const RgbImage notice = image_tool::read_png_file(show.dir / "pause-01.png");
    ASSERT_EQ(notice.width_px, 720);
    ASSERT_EQ(notice.height_px, 400);
    // Only the four levels of the sixteen colours appear.
    for (const Rgb& p : notice.pixels) {
        for (const std::uint8_t level : {p.r, p.g, p.b}) {
            ASSERT_TRUE(level == 0 || level == 85 || level == 170 || level == 255) << int{level};
        }
    }
    expect_text_cell(notice, 1, 1, ' ', light_cyan, blue);
    expect_text_cell(notice, 3, 9, 177, light_cyan, blue);    // the box of shaded blocks
    expect_text_cell(notice, 4, 11, 'I', yellow, red);        // "Iron Meridian"
    expect_text_cell(notice, 19, 11, 'B', white, blue);       // the blinking "BONUS!", shown visible
    expect_text_cell(notice, 19, 16, '!', white, blue);
    expect_text_cell(notice, 13, 11, 251, light_cyan, blue);  // the check mark
}

// Checks a printed text in a graphics-mode picture: every cell holds its glyph
// in `colour` and every other pixel of the cell is black.
void expect_graphics_text(const RgbImage& image, int cell_height_px, int row, int column, std::string_view text,
                          Rgb colour) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        expect_glyph_cell(image, 8, cell_height_px, row, column + static_cast<int>(i),
                          static_cast<std::uint8_t>(text[i]), colour, Rgb{});
    }
}

TEST(RecordShow, TheMapPageShowsItsHeadingAndCommentsAsTextCells) {
    const RecordedShow show;
    ASSERT_EQ(show.status, 0);
    // Pause 2 begins right after the heading, pause 7 after the fifth comment.
    const RgbImage heading = image_tool::read_png_file(show.dir / "pause-02.png");
    ASSERT_EQ(heading.width_px, 640);
    ASSERT_EQ(heading.height_px, 480);
    expect_graphics_text(heading, 16, 3, 14, "User Comments on Grand Column Tactician", light_cyan);
    expect_graphics_text(heading, 16, 24, 45, "GRANDCOLUMN TACTICIAN", Rgb{255, 85, 255});

    const RgbImage comments = image_tool::read_png_file(show.dir / "pause-07.png");
    expect_graphics_text(comments, 16, 3, 14, "User Comments on Grand Column Tactician", light_cyan);
    expect_graphics_text(comments, 16, 5, 5, "\"... simple, subtle, and addictive !\"", white);
    expect_graphics_text(comments, 16, 8, 5, "\"This game is fantastic. A MUST for Civil War buffs !\"", white);
    expect_graphics_text(comments, 16, 11, 5, "\"Excellent game ! The BEST IBM game I've EVER downloaded!\"", white);
    expect_graphics_text(comments, 16, 14, 5, "\"I'd just like to say that I LOVE this game!\"", white);
    expect_graphics_text(comments, 16, 17, 5, "\"... more enjoyable hours per dollar than any other game\"", white);
    // The map stays visible between the bands of text.
    EXPECT_EQ(at(comments, 200, 200), (Rgb{0, 170, 0}));
}

TEST(RecordShow, TheScreenshotPageShowsItsTextsInTheBox) {
    const RecordedShow show;
    ASSERT_EQ(show.status, 0);
    const RgbImage page = image_tool::read_png_file(show.dir / "pause-14.png");
    ASSERT_EQ(page.width_px, 640);
    ASSERT_EQ(page.height_px, 350);
    expect_graphics_text(page, 14, 15, 27, "FIELDMARK SKIRMISH KIT...", yellow);
    expect_graphics_text(page, 14, 17, 2, " a prize-winning tactical game of individual battles... with ", yellow);
    expect_graphics_text(page, 14, 17, 63, "SCENARIO EDITOR", Rgb{255, 85, 255});
    expect_graphics_text(page, 14, 19, 2, "\"... one of the best buys in Shareware\"", white);
    expect_graphics_text(page, 14, 21, 2, "\"Probably the best wargame I've seen and played\"", white);
    expect_graphics_text(page, 14, 23, 2, "\"... highly ADDICTIVE game. Should be listed with the FDA!\"", white);
    EXPECT_EQ(at(page, 100, 300), blue);                       // inside the box, beside the texts
    EXPECT_EQ(at(page, 1, 300), (Rgb{85, 85, 255}));           // the outer frame's left edge
    EXPECT_EQ(at(page, 0, 0), (Rgb{}));                        // never drawn on
}

TEST(RecordShow, TheTimelineListsEveryPauseWithItsLengthAndThenTheFinalScreen) {
    const RecordedShow show;
    ASSERT_EQ(show.status, 0);
    const std::vector<std::string> lines = lines_of(show.dir / "frames.txt");
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "file 'pause-01.png'");
    EXPECT_EQ(lines[1], "duration 99");

    // Pairs of lines, one per pause, numbered from 01 without gaps, with the
    // lengths of the show's pauses in order.
    const std::size_t pauses = (lines.size() - 2) / 2;
    ASSERT_EQ(lines.size(), 2 * pauses + 2);
    ASSERT_EQ(pauses, show_durations.size());
    for (std::size_t i = 0; i < pauses; ++i) {
        const std::string name = pause_file(i + 1);
        EXPECT_EQ(lines[2 * i], "file '" + name + "'");
        EXPECT_EQ(lines[2 * i + 1], "duration " + show_durations[i]);
        const RgbImage picture = image_tool::read_png_file(show.dir / name);
        EXPECT_TRUE((picture.width_px == 720 && picture.height_px == 400) ||
                    (picture.width_px == 640 && (picture.height_px == 480 || picture.height_px == 350)))
            << name << " is " << picture.width_px << " x " << picture.height_px;
    }
    EXPECT_FALSE(std::filesystem::exists(show.dir / pause_file(pauses + 1)));
    EXPECT_EQ(lines[2 * pauses], "file 'final.png'");
    EXPECT_EQ(lines[2 * pauses + 1], "duration 1");

    const RgbImage final_screen = image_tool::read_png_file(show.dir / "final.png");
    EXPECT_TRUE(final_screen.width_px == 720 || final_screen.width_px == 640);
}

TEST(RecordShow, MeasuresAPauseCutShortByAKeyAcrossMidnight) {
    platform::HeadlessOptions headless;
    headless.start_time = {23, 59, 30, 0};
    headless.keys = {{45.25, {' ', 0}}};  // ends the notice pause 15.25 s after midnight
    const RecordedShow show(headless);
    ASSERT_EQ(show.status, 0);
    const std::vector<std::string> lines = lines_of(show.dir / "frames.txt");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "duration 45.25");
}

TEST(RecordShow, ADirectoryThatCannotBeWrittenStopsTheShowBeforeItStarts) {
    struct Case {
        const char* name;  // of the folder asked for, under a plain file
        const char* shown;  // as the message shows it
    };
    const Case cases[] = {
        {"record", "record"},
        // A name that would set the terminal's title if it reached the terminal as it is.
        {"\x1b]2;owned\x07", "\\033]2;owned\\007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const test::TempDir dir;
        std::ofstream(dir / "file") << "x";
        platform::HeadlessPlatform platform;
        app::Options options;
        options.record_dir = (dir / "file" / c.name).string();
        testing::internal::CaptureStderr();
        EXPECT_EQ(app::run_show(platform, options), torveld::exit_status_environment);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "torveld: cannot record into '" + (dir / "file").string() + "/" + c.shown + "': Not a directory\n");
        EXPECT_EQ(platform.presents(), 0);
    }
}

// ---- Names in the recording directory that are not regular files -----------------

// The whole headless show recorded into dir on the given back end, with what
// it writes to standard error.
struct RecordRun {
    int status = -1;
    std::string err;
};

RecordRun record_into(platform::HeadlessPlatform& platform, const std::filesystem::path& dir) {
    app::Options options;
    options.display = app::DisplayKind::headless;
    options.record_dir = dir.string();
    testing::internal::CaptureStderr();
    RecordRun run;
    run.status = app::run_show(platform, options, ServiceOptions{TORVELD_SCREENSHOT_DIR});
    run.err = testing::internal::GetCapturedStderr();
    return run;
}

TEST(RecordShow, ANameTakenByAnythingButAFileStopsTheShowBeforeItStarts) {
    for (const char* name : {"pause-03.png", "final.png", "frames.txt"}) {
        for (const test::NameTaker& taker : test::name_takers) {
            SCOPED_TRACE(std::string(name) + " taken by " + taker.what);
            const test::TempDir dir;
            std::ofstream(dir / test::kept_file_name) << test::kept_text;
            if (!taker.take(dir / name)) continue;
            platform::HeadlessPlatform platform;
            const RecordRun run = record_into(platform, dir.path());
            EXPECT_EQ(run.status, torveld::exit_status_environment);
            EXPECT_EQ(run.err, "torveld: cannot record: " + (dir / name).string() + ": " + taker.refusal + "\n");
            EXPECT_EQ(platform.presents(), 0);
            EXPECT_FALSE(std::filesystem::exists(dir / "pause-01.png"));
            EXPECT_TRUE(test::kept_file_intact(dir.path()));
        }
    }
}

// A back end that cannot be opened, as a terminal that is no terminal.
class UnopenablePlatform : public platform::HeadlessPlatform {
public:
    void open() override { throw platform::PlatformError("no terminal here"); }
};

TEST(RecordShow, AStartThatFailsLeavesNoFolderItMade) {
    const test::TempDir dir;
    UnopenablePlatform platform;
    const RecordRun run = record_into(platform, dir / "new" / "record");
    EXPECT_EQ(run.status, torveld::exit_status_environment);
    EXPECT_EQ(run.err, "torveld: no terminal here\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(RecordShow, ASecondRecordingIntoTheFolderMeanwhileIsRefusedBeforeTheShow) {
    const test::TempDir dir;
    const recording::Recorder first(dir.path());
    platform::HeadlessPlatform platform;
    const RecordRun run = record_into(platform, dir.path());
    EXPECT_EQ(run.status, torveld::exit_status_environment);
    EXPECT_EQ(run.err, "torveld: cannot record into '" + dir.path().string() +
                           "': another recording into it is under way\n");
    EXPECT_EQ(platform.presents(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A headless back end that puts a FIFO in the place of a picture once the
// show is under way.
class FifoPlantingPlatform : public platform::HeadlessPlatform {
public:
    explicit FifoPlantingPlatform(std::filesystem::path fifo) : fifo_(std::move(fifo)) {}
    void present(const platform::Frame& frame) override {
        HeadlessPlatform::present(frame);
        if (presents() == 1) planted_ = ::mkfifo(fifo_.c_str(), 0644) == 0;
    }
    bool planted_ = false;

private:
    std::filesystem::path fifo_;
};

TEST(RecordShow, AFaultDuringTheShowIsToldOnceTheDisplayIsBack) {
    const test::TempDir dir;
    FifoPlantingPlatform platform(dir / "pause-05.png");
    const RecordRun run = record_into(platform, dir.path());
    ASSERT_TRUE(platform.planted_);
    EXPECT_EQ(run.status, torveld::exit_status_environment);
    EXPECT_TRUE(platform.closed());
    EXPECT_EQ(run.err, "torveld: recording into '" + dir.path().string() + "' stopped: " +
                           (dir / "pause-05.png").string() + ": is a FIFO, not a regular file; not written\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "pause-04.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "final.png"));
}

TEST(RecordShow, AFullDiskDuringTheShowIsToldOnceTheDisplayIsBack) {
    const test::TempDir dir;
    // A file-size limit that the first picture (about 7,200 bytes) fits and
    // the sixth (about 7,500) does not; with SIGXFSZ ignored the write fails
    // with EFBIG, like a full disk.
    const std::optional<int> status = test::in_child(
        [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{7'400, 7'400};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
            platform::HeadlessPlatform platform;
            const RecordRun run = record_into(platform, dir.path());
            const bool told = run.err.starts_with("torveld: recording into '" + dir.path().string() + "' stopped: ") &&
                              run.err.ends_with(": cannot write: File too large\n");
            return !platform.closed() ? 101 : !told ? 102 : run.status;
        },
        false);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, torveld::exit_status_environment);
    EXPECT_TRUE(std::filesystem::exists(dir / "pause-01.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "final.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "frames.txt"));
    // The pictures that were written are whole; no temporary is left.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with(".")) << name;
        EXPECT_NO_THROW(image_tool::read_png_file(entry.path())) << name;
    }
}

}  // namespace
}  // namespace torveld
