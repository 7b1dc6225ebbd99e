// The whole show, headless, from start to end: its fourteen pauses, the words
// each of them begins with, and its end after a missing screenshot file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "built_screenshots.h"
#include "pause_log.h"
#include "presentation/presentation.h"
#include "show_text.h"
#include "temp_dir.h"
#include "test_support.h"

namespace torveld {
namespace {

using platform::Frame;
using test::built_screenshot;
using test::built_screenshot_dir;
using test::shows_block;

// Needs the map comments and the drawing primitives: six of the fourteen
// pauses belong to the map page.
TEST(WholeShow, RunsFromStartToEndInFourteenPausesOf115Seconds) {
    test::PageRun show(built_screenshot_dir);
    EXPECT_EQ(show.run.run([](Services& sv) { run_presentation(sv); }), exit_status_orderly);
    const std::vector<double> expected{99, 1, 1, 1, 1, 1, 3, 1, 0.5, 0.5, 1, 1, 1, 3};
    const std::vector<double> durations = show.log.durations();
    ASSERT_EQ(durations.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(durations[i], expected[i], 1e-9) << i;
    EXPECT_NEAR(std::accumulate(durations.begin(), durations.end(), 0.0), 115.0, 1e-9);
    EXPECT_EQ(show.run.platform.elapsed_ms(), 115'000);
    // The show ends on a cleared text screen, with nothing written.
    EXPECT_EQ(show.run.services.screen.state().mode(), 0);
    EXPECT_EQ(show.run.output.str(), "");
}

// The address in a report of 53 "File not found", or the empty string when
// the output is not exactly such a report.
std::string file_not_found_address(const std::string& output) {
    const std::string head = "\r\nFile not found in module TORVELD  at address ";
    const std::string tail = "\r\n";
    if (output.size() != head.size() + 9 + tail.size() || !output.starts_with(head) || !output.ends_with(tail)) return {};
    const std::string address = output.substr(head.size(), 9);
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        const bool hex_digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (i == 4 ? c != ':' : !hex_digit) return {};
    }
    return address;
}

std::vector<std::string> texts_of(const std::vector<TextLine>& lines) {
    std::vector<std::string> texts;
    for (const TextLine& line : lines) texts.push_back(line.text);
    return texts;
}

TEST(WholeShow, EachPauseBeginsWithTheWordsNewOnTheScreen) {
    test::PageRun show(built_screenshot_dir);
    EXPECT_EQ(show.run.run([](Services& sv) { run_presentation(sv); }), exit_status_orderly);
    const std::vector<std::vector<std::string>> expected = test::show_text_by_pause();
    ASSERT_EQ(expected.size(), 14u);
    // Told once before each pause, with the pause's own time, and once more
    // before the final screen.
    const std::vector<test::PauseLog::Text>& told = show.log.texts;
    ASSERT_EQ(told.size(), 15u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("pause " + std::to_string(i + 1));
        EXPECT_EQ(told[i].pauses_before, i);
        EXPECT_EQ(told[i].at_s, show.log.pauses[i].begin_s);
        EXPECT_EQ(texts_of(told[i].text.new_lines), expected[i]);
        // Each page begins at its first pause: the notice, the map, the screenshots.
        EXPECT_EQ(told[i].text.new_page, i == 0 || i == 1 || i == 7);
    }
    EXPECT_FALSE(told[14].text.new_page);
    EXPECT_TRUE(told[14].text.new_lines.empty());
    // The description's two parts and the capitals over its last words stand
    // as one line of the finished page.
    const std::vector<TextLine>& page = told[13].text.page;
    const TextLine description{17, 3, "a prize-winning tactical game of individual battles... with SCENARIO EDITOR"};
    EXPECT_NE(std::find(page.begin(), page.end(), description), page.end());
    EXPECT_EQ(page.size(), 5u);
}

TEST(WholeShow, AFailureOnTheConsoleIsToldWithItsPromptAsThePromptWaits) {
    test::TempDir scratch;
    std::filesystem::copy_file(built_screenshot_dir / "fmkit.sc2", scratch.path() / "fmkit.sc2");
    platform::HeadlessOptions headless;
    headless.console = true;
    headless.keys = {{200.0, platform::KeyPress{' ', 0}}};
    test::HeadlessRun run(headless, ServiceOptions{scratch.path()});
    test::PauseLog log;
    run.services.display.set_observer(&log);
    EXPECT_EQ(run.run([](Services& sv) { run_presentation(sv); }), exit_status_failure);
    // The map's last pause, then the prompt's text on the screenshot page's
    // cleared screen, then the final screen with nothing new.
    ASSERT_EQ(log.texts.size(), 9u);
    const test::PauseLog::Text& prompt = log.texts[7];
    EXPECT_EQ(prompt.pauses_before, 7u);
    EXPECT_TRUE(prompt.text.new_page);
    const std::vector<std::string> lines = texts_of(prompt.text.new_lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(file_not_found_address("\r\n" + lines[0] + "\r\n").empty()) << lines[0];
    EXPECT_EQ(lines[1], "Hit any key to return to system");
    EXPECT_TRUE(log.texts[8].text.new_lines.empty());
}

// Runs the whole show with only the named files of the built ones present and
// gives the address in the report.
std::string failing_show(const std::vector<std::string>& present, test::PauseLog& log, int& status) {
    test::TempDir scratch;
    for (const std::string& name : present) {
        std::filesystem::copy_file(built_screenshot_dir / name, scratch.path() / name);
    }
    test::HeadlessRun run({}, ServiceOptions{scratch.path()});
    run.services.display.set_observer(&log);
    status = run.run([](Services& sv) { run_presentation(sv); });
    const std::string address = file_not_found_address(run.output.str());
    EXPECT_FALSE(address.empty()) << run.output.str();
    return address;
}

TEST(WholeShow, AMissingSecondFileEndsWithTheFirstScreenshotShown) {
    test::PauseLog log;
    int status = 0;
    const std::string address = failing_show({"fmkit.sc1"}, log, status);
    EXPECT_EQ(status, exit_status_failure);
    ASSERT_TRUE(log.last.has_value());
    const Frame& f = *log.last;
    EXPECT_EQ(f.mode, 9);
    EXPECT_TRUE(shows_block(f, built_screenshot("fmkit.sc1"), 1, 1, 349));
    for (int y = 91; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) ASSERT_EQ(f.pixel(x, y), 0) << x << ", " << y;
    }
    // No pause of the screenshot page ran.
    EXPECT_LE(log.pauses.size(), 7u);

    test::PauseLog first_log;
    EXPECT_NE(failing_show({"fmkit.sc2"}, first_log, status), address) << "each load has an address of its own";
}

TEST(WholeShow, AMissingFirstFileLeavesTheClearedScreen) {
    test::PauseLog log;
    int status = 0;
    failing_show({}, log, status);
    EXPECT_EQ(status, exit_status_failure);
    ASSERT_TRUE(log.last.has_value());
    EXPECT_EQ(log.last->mode, 9);
    EXPECT_TRUE(std::all_of(log.last->pixels.begin(), log.last->pixels.end(), [](std::uint8_t p) { return p == 0; }));
}

}  // namespace
}  // namespace torveld
