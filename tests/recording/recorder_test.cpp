// The recorder on its own: pictures per pause, their measured lengths, the
// timeline, the directory errors, names taken by what is not a file, the
// pictures an earlier recording left.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "child_process.h"
#include "gif_reader.h"
#include "name_takers.h"
#include "pc/vga/colours.h"
#include "png_file.h"
#include "recording/recorder.h"
#include "temp_dir.h"

namespace torveld::recording {
namespace {

using platform::Frame;
using platform::Rgb;

Frame text_frame(std::uint8_t background) {
    Frame f;
    f.mode = 0;
    f.cells.assign(80 * 25, platform::TextCell{32, 7, background});
    f.palette = vga::default_palette(0);
    return f;
}

Frame graphics_frame(int mode, int height, std::uint8_t colour) {
    Frame f;
    f.mode = mode;
    f.width_px = 640;
    f.height_px = height;
    f.cell_height_px = mode == 9 ? 14 : 16;
    f.pixels.assign(static_cast<std::size_t>(640 * height), colour);
    f.palette = vga::default_palette(mode);
    return f;
}

// The timeline of an earlier recording into dir that made these pictures.
void put_earlier_timeline(const std::filesystem::path& dir, std::initializer_list<const char*> pictures) {
    std::ofstream timeline(dir / "frames.txt");
    for (const char* picture : pictures) timeline << "file '" << picture << "'\nduration 1\n";
    timeline << "file 'final.png'\nduration 1\n";
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Recorder, WritesAPictureForEachPauseAndTheTimeline) {
    const test::TempDir dir;
    Recorder recorder(dir / "new" / "record");  // created with its parents
    recorder.pause_begins(text_frame(1), 43'200.00);
    recorder.pause_ends(43'299.00);
    recorder.pause_begins(graphics_frame(12, 480, 2), 43'300.25);
    recorder.pause_ends(43'300.81);
    // Across midnight: the clock restarts from 0.
    recorder.pause_begins(graphics_frame(9, 350, 4), 86'399.50);
    recorder.pause_ends(0.56);
    recorder.final_screen(text_frame(0));
    EXPECT_EQ(recorder.error(), "");

    const std::filesystem::path out = dir / "new" / "record";
    EXPECT_EQ(read_text(out / "frames.txt"),
              "file 'pause-01.png'\nduration 99\n"
              "file 'pause-02.png'\nduration 0.56\n"
              "file 'pause-03.png'\nduration 1.06\n"
              "file 'final.png'\nduration 1\n");

    struct Expected {
        const char* file;
        int width, height;
        Rgb colour;
    };
    for (const Expected& e : {Expected{"pause-01.png", 720, 400, {0, 0, 170}},
                              Expected{"pause-02.png", 640, 480, {0, 170, 0}},
                              Expected{"pause-03.png", 640, 350, {170, 0, 0}},
                              Expected{"final.png", 720, 400, {0, 0, 0}}}) {
        const vga::RgbImage image = image_tool::read_png_file(out / e.file);
        EXPECT_EQ(image.width_px, e.width) << e.file;
        EXPECT_EQ(image.height_px, e.height) << e.file;
        EXPECT_EQ(image.pixels.front(), e.colour) << e.file;
        EXPECT_EQ(image.pixels.back(), e.colour) << e.file;
    }

    // The animation: each pause for its length, the last screen held as in
    // the video since it differs from the last pause's.
    const test::GifRead gif = test::read_gif(out / "show.gif");
    std::vector<int> delays;
    for (const test::GifReadFrame& f : gif.frames) delays.push_back(f.delay_hundredths);
    EXPECT_EQ(delays, (std::vector<int>{9900, 56, 106, 100}));
}

TEST(Recorder, TakesThePictureAsThePauseBeginsAndWritesItWhenItEnds) {
    const test::TempDir dir;
    Recorder recorder(dir.path());
    Frame frame = text_frame(1);
    recorder.pause_begins(frame, 10.0);
    EXPECT_FALSE(std::filesystem::exists(dir / "pause-01.png"));  // nothing written during the wait
    frame.cells.assign(frame.cells.size(), platform::TextCell{32, 7, 4});
    recorder.pause_ends(11.0);
    ASSERT_TRUE(std::filesystem::exists(dir / "pause-01.png"));
    EXPECT_EQ(image_tool::read_png_file(dir / "pause-01.png").pixels.front(), (Rgb{0, 0, 170}));
}

TEST(Recorder, APauseThatNeverEndedHasNoDuration) {
    const test::TempDir dir;
    Recorder recorder(dir.path());
    recorder.pause_begins(text_frame(1), 10.0);
    recorder.final_screen(text_frame(0));
    EXPECT_TRUE(std::filesystem::exists(dir / "pause-01.png"));
    EXPECT_EQ(read_text(dir / "frames.txt"),
              "file 'pause-01.png'\nfile 'final.png'\nduration 1\n");
}

TEST(Recorder, RefusesADirectoryThatCannotBeWritten) {
    const test::TempDir dir;
    std::ofstream(dir / "plain-file") << "x";
    const std::string file = (dir / "plain-file").string();
    struct Case {
        std::filesystem::path directory;
        std::string message;
    };
    for (const Case& c : {Case{dir / "plain-file", "cannot record into '" + file + "': Not a directory"},
                          Case{dir / "plain-file" / "sub", "cannot record into '" + file + "/sub': Not a directory"},
                          Case{"", "cannot record: no directory given"}}) {
        try {
            Recorder recorder(c.directory);
            ADD_FAILURE() << "accepted " << c.directory;
        } catch (const RecordError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(Recorder, RefusesADirectoryThatTakesNoNewFile) {
    const test::TempDir dir;
    std::filesystem::create_directory(dir / "closed");
    std::filesystem::permissions(dir / "closed", std::filesystem::perms(0555));
    const std::filesystem::path closed = dir / "closed";
    // Root may write anywhere, so the recorder is made in an unprivileged child.
    const std::optional<int> status = test::in_child(
        [&] {
            try {
                Recorder recorder(closed);
            } catch (const RecordError& e) {
                return std::string(e.what()) == "cannot record: " + closed.string() + ": cannot create: Permission denied"
                           ? 0
                           : 1;
            }
            return 2;
        },
        true);
    if (!status) GTEST_SKIP() << "cannot run a child as an unprivileged user";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(std::filesystem::is_empty(closed));
}

TEST(Recorder, AFailedWriteStopsTheRecordingWithoutThrowing) {
    // Each name taker takes the second picture's name once the recording has
    // started.
    for (const test::NameTaker& taker : test::name_takers) {
        SCOPED_TRACE(taker.what);
        const test::TempDir dir;
        put_earlier_timeline(dir.path(), {});
        std::ofstream(dir / test::kept_file_name) << test::kept_text;
        Recorder recorder(dir.path());
        if (!taker.take(dir / "pause-02.png")) continue;
        recorder.pause_begins(text_frame(1), 1.0);
        recorder.pause_ends(2.0);
        recorder.pause_begins(text_frame(1), 3.0);
        EXPECT_NO_THROW(recorder.pause_ends(4.0));
        EXPECT_EQ(recorder.error(), (dir / "pause-02.png").string() + ": " + taker.refusal);
        EXPECT_NO_THROW(recorder.final_screen(text_frame(0)));
        EXPECT_FALSE(std::filesystem::exists(dir / "final.png"));
        EXPECT_EQ(read_text(dir / "frames.txt"), "file 'final.png'\nduration 1\n") << "the earlier one's";
        EXPECT_TRUE(test::kept_file_intact(dir.path()));
    }
}

TEST(Recorder, RefusesANameTakenByAnythingButARegularFileBeforeTheShow) {
    struct Case {
        const char* name;
        bool written;  // false: a name the recording never writes
    };
    const Case cases[] = {
        {"frames.txt", true},  {"final.png", true},   {"pause-03.png", true},      {"pause-140.png", true},
        {"show.gif", true},    {"pause-1.png", false}, {"pause-03.png.old", false},
        {"transcript.txt", true}, {"show.vtt", true},  {"show.vtt~", false},
    };
    for (const Case& c : cases) {
        for (const test::NameTaker& taker : test::name_takers) {
            SCOPED_TRACE(std::string(c.name) + " taken by " + taker.what);
            const test::TempDir dir;
            // An earlier recording's folder, with a file of the user's.
            if (std::string_view(c.name) != "frames.txt") put_earlier_timeline(dir.path(), {});
            std::ofstream(dir / test::kept_file_name) << test::kept_text;
            if (!taker.take(dir / c.name)) continue;
            try {
                Recorder recorder(dir.path());
                EXPECT_FALSE(c.written) << "accepted";
            } catch (const RecordError& e) {
                EXPECT_TRUE(c.written) << e.what();
                EXPECT_EQ(std::string(e.what()), "cannot record: " + (dir / c.name).string() + ": " + taker.refusal);
            }
            EXPECT_TRUE(test::kept_file_intact(dir.path()));
            // The check leaves nothing behind.
            for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
                const std::string name = entry.path().filename().string();
                EXPECT_TRUE(name == test::kept_file_name || name == c.name || name == "frames.txt") << name;
            }
        }
    }
    // A picture of an earlier run is a regular file: replaced in its time.
    const test::TempDir dir;
    put_earlier_timeline(dir.path(), {"pause-01.png"});
    std::ofstream(dir / "pause-01.png") << "earlier";
    EXPECT_NO_THROW(Recorder recorder(dir.path()));
}

// What the folder holds before the recording, and whether the recording may
// write there: only an empty folder, or one of an earlier recording, whose
// frames.txt says which pictures it made.
struct FolderCase {
    const char* what;
    std::vector<const char*> files;  // regular files put there first
    bool accepted;
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.what; }

class RecorderFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(RecorderFolder, TakesOnlyAnEmptyFolderOrAnEarlierRecording) {
    const test::TempDir dir;
    for (const char* name : GetParam().files) std::ofstream(dir / name) << "the user's " << name;
    try {
        Recorder recorder(dir.path());
        EXPECT_TRUE(GetParam().accepted) << "accepted";
    } catch (const RecordError& e) {
        EXPECT_FALSE(GetParam().accepted) << e.what();
        EXPECT_EQ(std::string(e.what()), "cannot record into '" + dir.path().string() +
                                             "': it holds files but no earlier recording (its frames.txt); give an "
                                             "empty or a new folder");
    }
    // Checked, not written: every file as it was, nothing added.
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(read_text(entry.path()), "the user's " + name);
    }
    EXPECT_EQ(entries, GetParam().files.size());
}

INSTANTIATE_TEST_SUITE_P(
    Holds, RecorderFolder,
    ::testing::Values(FolderCase{"nothing", {}, true},
                      FolderCase{"an_earlier_recording", {"frames.txt", "pause-01.png", "final.png"}, true},
                      FolderCase{"an_earlier_timeline_and_files_of_the_users", {"frames.txt", "notes.txt"}, true},
                      FolderCase{"files_of_the_recordings_names_without_a_timeline",
                                 {"transcript.txt", "final.png", "pause-15.png", "pause-99.png", "pause-100.png"},
                                 false},
                      FolderCase{"one_file_of_the_users", {"notes.txt"}, false},
                      FolderCase{"a_hidden_file", {".profile"}, false}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return info.param.what; });

TEST(Recorder, ASecondRecordingIntoTheSameFolderMeanwhileIsRefused) {
    const test::TempDir dir;
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_symlink("real", dir / "linked");
    const std::string busy = "': another recording into it is under way";
    {
        Recorder first(dir / "real");
        // By its own name and by a link to it: the same folder.
        for (const std::filesystem::path& again : {dir / "real", dir / "linked"}) {
            try {
                Recorder second(again);
                ADD_FAILURE() << "a second recording into " << again;
            } catch (const RecordError& e) {
                EXPECT_EQ(std::string(e.what()), "cannot record into '" + again.string() + busy);
            }
        }
        first.pause_begins(text_frame(1), 1.0);
        first.pause_ends(2.0);
        first.final_screen(text_frame(0));
        ASSERT_EQ(first.error(), "");
    }
    // Once the first is over, its folder is an earlier recording's.
    EXPECT_NO_THROW(Recorder third(dir / "real"));
}

TEST(Recorder, TheFoldersItMadeGoWhenNoPictureWentIntoThem) {
    struct Case {
        const char* what;
        bool pause_began;
        std::vector<const char*> left;  // under the scratch folder, besides "kept"
    };
    const Case cases[] = {
        {"a start that failed", false, {}},
        {"a recording", true, {"kept/a", "kept/a/b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir dir;
        std::filesystem::create_directory(dir / "kept");
        {
            Recorder recorder(dir / "kept" / "a" / "b");
            EXPECT_TRUE(std::filesystem::is_directory(dir / "kept" / "a" / "b"));
            if (c.pause_began) recorder.pause_begins(text_frame(1), 1.0);
        }
        std::vector<std::string> folders;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
            if (entry.is_directory()) folders.push_back(std::filesystem::relative(entry.path(), dir.path()).string());
        }
        std::sort(folders.begin(), folders.end());
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.left.begin(), c.left.end());
        EXPECT_EQ(folders, expected);
    }
}

TEST(Recorder, AnAnimationThatCannotBeWrittenIsReportedAfterEverythingElseIsWritten) {
    const test::TempDir dir;
    {
        Recorder recorder(dir.path());
        // Taken once the recording has started, past the checks made before the show.
        std::filesystem::create_directory(dir / "show.gif");
        recorder.pause_begins(text_frame(1), 1.0);
        recorder.pause_ends(2.0);
        EXPECT_NO_THROW(recorder.final_screen(text_frame(0)));
        EXPECT_EQ(recorder.error(), (dir / "show.gif").string() + ": is a directory; not written");
    }
    for (const char* name : {"pause-01.png", "final.png", "frames.txt"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / name)) << name;
    }
}

TEST(Recorder, RemovesThePicturesALongerEarlierRecordingLeft) {
    const test::TempDir dir;
    // An earlier recording of five pauses, and files of other names.
    put_earlier_timeline(dir.path(), {"pause-01.png", "pause-02.png", "pause-03.png", "pause-04.png", "pause-05.png"});
    for (const char* name : {"pause-01.png", "pause-02.png", "pause-03.png", "pause-05.png", "pause-10.png",
                             "pause-1.png", "pause-007.png", "pause-03.png.old", "notes.txt"}) {
        std::ofstream(dir / name) << "earlier";
    }
    Recorder recorder(dir.path());
    // Taken during the show by what is not a regular file: left alone.
    ASSERT_EQ(::mkfifo((dir / "pause-04.png").c_str(), 0644), 0);
    recorder.pause_begins(text_frame(1), 1.0);
    recorder.pause_ends(2.0);
    recorder.pause_begins(text_frame(2), 2.0);
    recorder.pause_ends(3.0);
    recorder.final_screen(text_frame(0));
    ASSERT_EQ(recorder.error(), "");

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"final.png", "frames.txt", "notes.txt", "pause-007.png", "pause-01.png",
                                               "pause-02.png", "pause-03.png.old", "pause-04.png", "pause-1.png",
                                               // Not the earlier recording's: its frames.txt lists no such picture.
                                               "pause-10.png", "show.gif", "show.vtt", "transcript.txt"}));
    // This run's own pictures, not the earlier ones.
    EXPECT_EQ(image_tool::read_png_file(dir / "pause-02.png").pixels.front(), (Rgb{0, 170, 0}));
}

TEST(Recorder, APictureOfAnEarlierRecordingStaysWhenThisOneStopsEarly) {
    const test::TempDir dir;
    put_earlier_timeline(dir.path(), {"pause-01.png", "pause-02.png"});
    std::ofstream(dir / "pause-02.png") << "earlier";
    Recorder recorder(dir.path());
    recorder.pause_begins(text_frame(1), 1.0);
    recorder.pause_ends(2.0);
    // The last screen cannot be written: the recording stops before its end.
    std::filesystem::create_directory(dir / "final.png");
    recorder.final_screen(text_frame(0));
    EXPECT_NE(recorder.error(), "");
    EXPECT_TRUE(std::filesystem::exists(dir / "pause-02.png"));
}

TEST(Recorder, AnAnimationThatCannotTakeAPictureNamesTheGif) {
    const test::TempDir dir;
    Recorder recorder(dir.path());
    Frame odd = text_frame(1);
    odd.palette[1] = {1, 2, 3};  // a colour the GIF's sixteen do not hold
    recorder.pause_begins(odd, 1.0);
    recorder.pause_ends(2.0);
    EXPECT_EQ(recorder.error(),
              (dir / "show.gif").string() + ": cannot animate colour number 1: its colour is not among the sixteen");
}

TEST(Recorder, FormatsDurations) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {9900, "99"}, {50, "0.5"}, {106, "1.06"}, {5, "0.05"}, {0, "0"}, {12345, "123.45"}, {300, "3"}};
    for (const auto& [hundredths, text] : cases) EXPECT_EQ(format_duration(hundredths), text);
}

}  // namespace
}  // namespace torveld::recording
