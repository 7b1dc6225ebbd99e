// The one list of a recording's files, and everything that names them from
// it: the recorder's own writing, --help and the manual page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "pc/vga/colours.h"
#include "recording/animation_formats.h"
#include "recording/recorder.h"
#include "recording/recording_files.h"
#include "temp_dir.h"

namespace torveld::recording {
namespace {

// Holds the table recording_files against what repeats it: the directory a Recorder fills, the
// help text and the rendered manual page. The first test looks at the table itself and at the
// animation formats, whose files must be in it. The recorder test sends screens from text_frame
// through two pauses and a final screen, then compares the directory with expected_names(2). The
// last two search the texts for names and words in their exact layout.
platform::Frame text_frame(std::uint8_t background) {
    platform::Frame f;
    f.mode = 0;
    f.cells.assign(80 * 25, platform::TextCell{32, 7, background});
    f.palette = vga::default_palette(0);
    return f;
}

// The table's names, with pause-NN.png as the pictures of `pauses` pauses.
std::set<std::string> expected_names(int pauses) {
    std::set<std::string> names;
    for (const RecordingFile& file : recording_files) {
        if (file.name != "pause-NN.png") {
            names.emplace(file.name);
            continue;
        }
        // The zero is fixed, so `pauses` must stay below 10: 2 gives pause-01.png and
        // pause-02.png, but 10 would give pause-010.png.
        for (int n = 1; n <= pauses; ++n) names.insert("pause-0" + std::to_string(n) + ".png");
    }
    return names;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RecordingFiles, TheTableHoldsEachNameOnceWithWordsThatFitTheHelp) {
    std::set<std::string_view> names;
    for (const RecordingFile& file : recording_files) {
        EXPECT_TRUE(names.insert(file.name).second) << file.name << " is in the table twice";
        EXPECT_FALSE(file.holds.empty()) << file.name;
        EXPECT_LE(file.holds.size(), 45u) << file.name << "'s words are too long for --help";
    }
    // A file added to the table or taken from it needs this count changed too.
    EXPECT_EQ(names.size(), 6u);
    for (const AnimationFormat& format : animation_formats()) {
        EXPECT_TRUE(names.contains(format.file)) << format.file << " is no file of the recording";
        EXPECT_NE(format.make_encoder, nullptr) << format.file;
    }
}

TEST(RecordingFiles, ARecordingWritesTheFilesOfTheTableAndNoOther) {
    const test::TempDir dir;
    // Declared after dir, so the recorder is destroyed before the directory it writes in.
    Recorder recorder(dir.path());
    recorder.pause_begins(text_frame(1), 1.0);
    recorder.pause_ends(2.0);
    recorder.pause_begins(text_frame(2), 2.0);
    recorder.pause_ends(3.0);
    recorder.final_screen(text_frame(0));
    // Stops here on a failed write, so that the recorder's own message is reported and not a list
    // of missing names.
    ASSERT_EQ(recorder.error(), "");
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        written.insert(entry.path().filename().string());
    }
    // Equal sets rule out both a missing file and an extra one; the directory's order does not
    // matter.
    EXPECT_EQ(written, expected_names(2));
}

TEST(RecordingFiles, TheHelpNamesEveryFileWithItsWords) {
    const std::string help = app::usage_text();
    for (const RecordingFile& file : recording_files) {
        EXPECT_NE(help.find(std::string(file.name) + "  "), std::string::npos) << file.name;
        // The line break requires the words to end their line, so wrapped or continued words fail.
        EXPECT_NE(help.find(std::string(file.holds) + "\n"), std::string::npos) << file.holds;
    }
    for (const char* name : {"transcript.txt", "show.vtt"}) EXPECT_NE(help.find(name), std::string::npos) << name;
}

// The page the build renders, beside the program in the build tree's share/.
TEST(RecordingFiles, TheManualPageNamesEveryFileWithItsWords) {
    const std::filesystem::path page =
        std::filesystem::path(TORVELD_PROGRAM).parent_path().parent_path() / "share/man/man6/torveld.6";
    ASSERT_TRUE(std::filesystem::is_regular_file(page)) << page << " was not rendered";
    // The roff as text: scdoc guards full stops and apostrophes with "\&".
    std::string roff = read_text(page);
    const std::string guard = "\\&";
    // Searches again from the same place, since the erased guard's successor has moved there: a
    // second guard right behind it is found too.
    for (std::size_t at = roff.find(guard); at != std::string::npos; at = roff.find(guard, at)) roff.erase(at, guard.size());
    for (const RecordingFile& file : recording_files) {
        // Name in bold, then a colon and the words in roman, unbroken by a new line in the roff.
        EXPECT_NE(roff.find("\\fB" + std::string(file.name) + "\\fR: " + std::string(file.holds)), std::string::npos)
            << file.name;
    }
}

}  // namespace
}  // namespace torveld::recording
