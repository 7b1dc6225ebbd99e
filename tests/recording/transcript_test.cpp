// The show's words as text: transcript.txt and show.vtt on the timeline of
// frames.txt, alone and from the recorded headless show, read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_show.h"
#include "built_screenshots.h"
#include "backends/headless/headless_platform.h"
#include "recorded_show.h"
#include "recording/transcript.h"
#include "show_text.h"
#include "temp_dir.h"

namespace torveld::recording {
namespace {

ShownText shown(bool new_page, std::vector<std::string> lines) {
    ShownText text;
    text.new_page = new_page;
    int row = 1;
    for (std::string& line : lines) text.new_lines.push_back({row++, 1, std::move(line)});
    return text;
}

TEST(Transcript, GivesEachTextTheTimeOfThePauseItPrecedesAndEachCaptionItsPage) {
    Transcript t;
    t.text_appears(shown(true, {"Notice", "√ two"}));
    t.pause_begins();
    t.pause_ends(9900);
    t.text_appears(shown(true, {"Title & <more>"}));
    t.pause_begins();
    t.pause_ends(100);
    // Ended at once by a key: in the transcript, never seen in the video.
    t.text_appears(shown(false, {"skipped"}));
    t.pause_begins();
    t.pause_ends(0);
    // A page without words ends the one before it.
    t.text_appears(shown(true, {}));
    t.pause_begins();
    t.pause_ends(50);
    t.text_appears(shown(false, {"last"}));
    t.pause_begins();
    t.pause_ends(300);
    // The last screen, with nothing new, held 1 s.
    t.text_appears(shown(false, {}));

    EXPECT_EQ(t.transcript(),
              "00:00:00.000  Notice\n"
              "00:00:00.000  √ two\n"
              "\n"
              "00:01:39.000  Title & <more>\n"
              "00:01:40.000  skipped\n"
              "\n"
              "00:01:40.500  last\n");
    EXPECT_EQ(t.captions(100),
              "WEBVTT\n"
              "\n"
              "00:00:00.000 --> 00:01:39.000\n"
              "Notice\n"
              "√ two\n"
              "\n"
              "00:01:39.000 --> 00:01:40.000\n"
              "Title &amp; &lt;more&gt;\n"
              "\n"
              "00:01:40.500 --> 00:01:44.500\n"
              "last\n");
}

TEST(Transcript, TextsAfterTheLastPauseBelongToTheLastScreen) {
    Transcript t;
    t.text_appears(shown(true, {}));
    t.pause_begins();
    t.pause_ends(125);
    t.text_appears(shown(true, {"File not found", "Hit any key"}));
    EXPECT_EQ(t.transcript(), "00:00:01.250  File not found\n00:00:01.250  Hit any key\n");
    EXPECT_EQ(t.captions(100), "WEBVTT\n\n00:00:01.250 --> 00:00:02.250\nFile not found\nHit any key\n");
    // Nothing at all: the captions' header alone.
    EXPECT_EQ(Transcript{}.transcript(), "");
    EXPECT_EQ(Transcript{}.captions(100), "WEBVTT\n");
}

TEST(Transcript, FormatsCueTimes) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "00:00:00.000"},   {5, "00:00:00.050"},          {9950, "00:01:39.500"},
        {11500, "00:01:55.000"}, {360'000 + 6'000 + 101, "01:01:01.010"}, {8'639'999, "23:59:59.990"}};
    for (const auto& [hundredths, text] : cases) EXPECT_EQ(format_cue_time(hundredths), text);
}

// ---- The recorded show, read back -------------------------------------------

std::vector<std::string> lines_of(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "hh:mm:ss.ttt" in hundredths; -1 when it is not such a time.
std::int64_t cue_time(const std::string& text) {
    int h = 0, m = 0, s = 0, ms = 0;
    char tail = 0;
    if (text.size() != 12 || std::sscanf(text.c_str(), "%2d:%2d:%2d.%3d%c", &h, &m, &s, &ms, &tail) != 4) return -1;
    return ((h * 60 + m) * 60 + s) * 100 + ms / 10;
}

// The pauses' start times on the timeline, and where it ends (the last
// screen held), from frames.txt.
struct Timeline {
    std::vector<std::int64_t> starts;
    std::int64_t end = 0;
};

Timeline read_timeline(const std::filesystem::path& frames) {
    Timeline timeline;
    std::int64_t at = 0;
    bool is_pause = false;
    for (const std::string& line : lines_of(frames)) {
        if (line.starts_with("file 'pause-")) {
            timeline.starts.push_back(at);
            is_pause = true;
        } else if (line.starts_with("file ")) {
            is_pause = false;
        } else if (line.starts_with("duration ")) {
            at += std::llround(std::stod(line.substr(9)) * 100);
            if (!is_pause) timeline.end = at;
        }
    }
    return timeline;
}

// A small reader of WebVTT: the header, then cues of a timing line and text
// lines, each cue after an empty line.
struct Cue {
    std::int64_t start = -1;
    std::int64_t end = -1;
    std::vector<std::string> lines;
};

std::vector<Cue> read_captions(const std::filesystem::path& path) {
    const std::vector<std::string> lines = lines_of(path);
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return {};
    EXPECT_EQ(lines[0], "WEBVTT");
    std::vector<Cue> cues;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        EXPECT_TRUE(lines[i - 1].empty()) << "a cue without an empty line before it: " << lines[i];
        const std::size_t arrow = lines[i].find(" --> ");
        EXPECT_NE(arrow, std::string::npos) << lines[i];
        if (arrow == std::string::npos) return cues;
        Cue cue{cue_time(lines[i].substr(0, arrow)), cue_time(lines[i].substr(arrow + 5)), {}};
        while (i + 1 < lines.size() && !lines[i + 1].empty()) cue.lines.push_back(lines[++i]);
        cues.push_back(cue);
    }
    return cues;
}

TEST(RecordShowText, TheTranscriptHoldsTheShowsWordsAtThePausesStartTimes) {
    const test::RecordedShow show;
    ASSERT_EQ(show.status, 0);
    const Timeline timeline = read_timeline(show.dir / "frames.txt");
    ASSERT_EQ(timeline.starts.size(), 14u);
    const std::vector<std::vector<std::string>> words = test::show_text_by_pause();
    // Every line as "time  text", each page after an empty line: the map
    // opens at pause 2, the screenshot page's first words come at pause 9.
    std::vector<std::string> expected;
    for (std::size_t pause = 0; pause < words.size(); ++pause) {
        if ((pause == 1 || pause == 8) && !expected.empty()) expected.emplace_back();
        for (const std::string& line : words[pause]) {
            expected.push_back(format_cue_time(timeline.starts[pause]) + "  " + line);
        }
    }
    EXPECT_EQ(lines_of(show.dir / "transcript.txt"), expected);
}

TEST(RecordShowText, EachCaptionRunsFromItsPausesStartToTheEndOfItsPage) {
    const test::RecordedShow show;
    ASSERT_EQ(show.status, 0);
    const Timeline timeline = read_timeline(show.dir / "frames.txt");
    ASSERT_EQ(timeline.starts.size(), 14u);
    EXPECT_EQ(timeline.end, 11'600);
    const std::vector<std::vector<std::string>> words = test::show_text_by_pause();
    // The notice page ends as the map's first pause starts, the map as the
    // screenshot page's does (pause 8), the screenshot page with the video.
    const auto page_end = [&](std::size_t pause) {
        return pause == 0 ? timeline.starts[1] : pause < 7 ? timeline.starts[7] : timeline.end;
    };
    std::vector<Cue> expected;
    for (std::size_t pause = 0; pause < words.size(); ++pause) {
        if (!words[pause].empty()) expected.push_back({timeline.starts[pause], page_end(pause), words[pause]});
    }
    const std::vector<Cue> cues = read_captions(show.dir / "show.vtt");
    ASSERT_EQ(cues.size(), expected.size());
    for (std::size_t i = 0; i < cues.size(); ++i) {
        SCOPED_TRACE("cue " + std::to_string(i + 1));
        EXPECT_EQ(cues[i].start, expected[i].start);
        EXPECT_EQ(cues[i].end, expected[i].end);
        EXPECT_EQ(cues[i].lines, expected[i].lines);
    }
}

TEST(RecordShowText, FfprobeReadsTheCaptionsWithTheSameTimes) {
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffprobe is not installed";
    const test::RecordedShow show;
    ASSERT_EQ(show.status, 0);
    const std::vector<Cue> cues = read_captions(show.dir / "show.vtt");
    const std::string command = "ffprobe -v error -of csv=p=0 -show_entries packet=pts_time,duration_time '" +
                                (show.dir / "show.vtt").string() + "' > '" + (show.dir / "probe.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::string> packets = lines_of(show.dir / "probe.txt");
    ASSERT_EQ(packets.size(), cues.size());
    for (std::size_t i = 0; i < cues.size(); ++i) {
        double start_s = 0, duration_s = 0;
        ASSERT_EQ(std::sscanf(packets[i].c_str(), "%lf,%lf", &start_s, &duration_s), 2) << packets[i];
        EXPECT_EQ(std::llround(start_s * 100), cues[i].start) << i;
        EXPECT_EQ(std::llround((start_s + duration_s) * 100), cues[i].end) << i;
    }
}

TEST(RecordShowText, AFailureOnTheConsoleIsTheLastScreensText) {
    const test::TempDir dir;
    std::filesystem::copy_file(test::built_screenshot_dir / "fmkit.sc2", dir / "fmkit.sc2");
    platform::HeadlessOptions headless;
    headless.console = true;
    headless.keys = {{500.0, platform::KeyPress{' ', 0}}};
    platform::HeadlessPlatform platform(headless);
    app::Options options;
    options.display = app::DisplayKind::headless;
    options.record_dir = (dir / "record").string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::run_show(platform, options, ServiceOptions{dir.path()}), exit_status_failure);
    const std::string report = testing::internal::GetCapturedStderr();
    const std::vector<std::string> lines = lines_of(dir / "record" / "transcript.txt");
    ASSERT_GE(lines.size(), 3u);
    // After the map's words, on a page of its own at the last screen's time
    // (the map's seven pauses: 107 s).
    EXPECT_EQ(lines[lines.size() - 3], "");
    EXPECT_TRUE(report.find(lines[lines.size() - 2].substr(14)) != std::string::npos) << report;
    EXPECT_TRUE(lines[lines.size() - 2].starts_with("00:01:47.000  File not found in module TORVELD  at address "));
    EXPECT_EQ(lines.back(), "00:01:47.000  Hit any key to return to system");
    const std::vector<Cue> cues = read_captions(dir / "record" / "show.vtt");
    ASSERT_FALSE(cues.empty());
    EXPECT_EQ(cues.back().start, 10'700);
    EXPECT_EQ(cues.back().end, 10'800);
}

}  // namespace
}  // namespace torveld::recording
