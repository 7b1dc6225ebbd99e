// The show run on a back end: a display closed by the user (its window)
// stops it at once, and a failure report shown on the console is told again
// on standard error once the display is given back.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "app/run_show.h"
#include "backends/headless/headless_platform.h"
#include "platform/platform_error.h"
#include "failing_allocation.h"
#include "temp_dir.h"
#include "test_support.h"

namespace torveld {
namespace {

// A back end whose user closes it as soon as the show waits.
class ClosedWhileWaiting : public platform::HeadlessPlatform {
public:
    void pump(platform::KeyQueue& keys, int timeout_ms) override {
        if (timeout_ms != 0) throw platform::StopRequested{};
        HeadlessPlatform::pump(keys, timeout_ms);
    }
    void close() override {
        ++closes;
        HeadlessPlatform::close();
    }
    int closes = 0;
};

TEST(StopRequest, ClosingTheDisplayEndsTheShowWithStatus130AndGivesTheDisplayBack) {
    ClosedWhileWaiting platform;
    EXPECT_EQ(app::run_show(platform, app::Options{}), torveld::exit_status_stopped);
    EXPECT_EQ(torveld::exit_status_stopped, 130);
    EXPECT_GE(platform.closes, 1);
    // Stopped during the notice page's pause: nothing after it was drawn.
    EXPECT_EQ(platform.last_frame().cell(4, 11).code, 'I');
}

// A back end on the console whose display goes away at its n-th wait (a
// terminal that hangs up), counting from 1; 0: never.
class LostAtWait : public platform::HeadlessPlatform {
public:
    explicit LostAtWait(int lost_at) : HeadlessPlatform(console()), lost_at_(lost_at) {}
    void pump(platform::KeyQueue& keys, int timeout_ms) override {
        if (timeout_ms != 0 && ++waits == lost_at_) throw platform::DisplayLost("the terminal /dev/tty hung up");
        HeadlessPlatform::pump(keys, timeout_ms);
    }
    int waits = 0;

private:
    static platform::HeadlessOptions console() {
        platform::HeadlessOptions options;
        options.console = true;
        return options;
    }
    int lost_at_;
};

TEST(RunShow, ADisplayLostEndsWithStatus2OrWith255OnceAReportWasShown) {
    // Without its screenshot files the show fails at its last page, and its
    // last wait is the report's prompt: counted once without a loss.
    const test::TempDir empty;
    LostAtWait counting(0);
    ASSERT_EQ(app::run_show(counting, app::Options{}, ServiceOptions{empty.path()}), exit_status_failure);
    ASSERT_GT(counting.waits, 2);
    struct Case {
        const char* what;
        int lost_at;
        int status;
        bool report_told;
    };
    const Case cases[] = {
        {"lost in the first pause", 1, exit_status_environment, false},
        {"lost at the report's prompt", counting.waits, exit_status_failure, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir record;
        LostAtWait platform(c.lost_at);
        app::Options options;
        options.record_dir = (record / "rec").string();
        testing::internal::CaptureStderr();
        EXPECT_EQ(app::run_show(platform, options, ServiceOptions{empty.path()}), c.status);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(platform.closed());
        EXPECT_EQ(err.find("File not found in module TORVELD") != std::string::npos, c.report_told) << err;
        EXPECT_TRUE(err.ends_with("torveld: the terminal /dev/tty hung up\n")) << err;
        // The recording finished with what it had.
        for (const char* name : {"frames.txt", "final.png", "show.gif", "pause-01.png"}) {
            EXPECT_TRUE(std::filesystem::is_regular_file(record / "rec" / name)) << name;
        }
    }
}

TEST(RunShow, AReportShownOnTheConsoleGoesToStandardErrorAsLinesAfterTheDisplayIsGivenBack) {
    // No image files where the screenshot page looks: it fails with error 53
    // on the console, and the prompt's key comes at once on this back end.
    const test::TempDir dir;
    platform::HeadlessOptions headless;
    headless.console = true;
    platform::HeadlessPlatform platform(headless);
    app::Options options;
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::run_show(platform, options, ServiceOptions{dir.path()}), exit_status_failure);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(platform.closed());
    EXPECT_TRUE(err.starts_with("\nFile not found in module TORVELD  at address ")) << err;
    EXPECT_EQ(err.find('\r'), std::string::npos) << err;
}

TEST(RunShow, AFailureNamesTheFileAndTheFoldersOnStandardErrorAfterTheReport) {
    // The report stays as it is, byte for byte, on standard output or on the
    // console; one line more on standard error says which file and where.
    const std::regex report("\r\nFile not found in module TORVELD  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    for (const bool console : {false, true}) {
        SCOPED_TRACE(console ? "on the console" : "standard output a file");
        const test::TempDir dir;
        platform::HeadlessOptions headless;
        headless.console = console;
        platform::HeadlessPlatform platform(headless);
        const test::CapturedOutput output;
        ServiceOptions services{dir.path()};
        services.output_fd = output.fd();
        testing::internal::CaptureStderr();
        EXPECT_EQ(app::run_show(platform, app::Options{}, services), exit_status_failure);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string line = "torveld: the image file 'fmkit.sc1': no such file (looked for in '" +
                                 dir.path().string() + "')\n";
        if (console) {
            // The copy of the report as lines, without the key prompt.
            EXPECT_EQ(output.str(), "");
            const std::regex report_lines("\nFile not found in module TORVELD  at address [0-9A-F]{4}:[0-9A-F]{4}\n");
            ASSERT_TRUE(err.ends_with(line)) << err;
            EXPECT_TRUE(std::regex_match(err.substr(0, err.size() - line.size()), report_lines)) << err;
        } else {
            EXPECT_TRUE(std::regex_match(output.str(), report)) << output.str();
            EXPECT_EQ(err, line);
        }
    }
}

TEST(RunShow, MemoryThatRunsOutAtAnyAllocationOfAShowOnTheConsoleEndsWithItsReport) {
    // The whole show on the console, each allocation failing in turn, alone
    // or with every one after it (memory that stays out): every run ends with
    // 255 and either the start-up report on standard output (before the
    // first page) or the report of error 7, whose copy reaches standard error
    // after the display is given back. Keys come all the time, so that every
    // pause and the prompt end. Only memory refused while the orderly end
    // gives the display back leaves the status 0.
    platform::HeadlessOptions headless;
    headless.console = true;
    for (int s = 1; s <= 400; ++s) headless.keys.push_back({0.5 * s, platform::KeyPress{'k', 0}});
    const std::regex numbered("\nOut of memory in module TORVELD  at address [0-9A-F]{4}:[0-9A-F]{4}\n");
    using Then = test::FailingAllocation::Then;
    for (const Then then : {Then::succeed, Then::fail}) {
        SCOPED_TRACE(then == Then::fail ? "memory staying out" : "one allocation failing");
        std::size_t startup = 0;
        std::size_t reports = 0;
        std::size_t through = 0;
        for (std::size_t n = 1;; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            platform::HeadlessPlatform platform(headless);
            const app::Options options;
            const ServiceOptions services{TORVELD_SCREENSHOT_DIR};
            int status = -1;
            bool failed = false;
            std::string escaped;
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            {
                const test::FailingAllocation failing(n, then);
                try {
                    status = app::run_show(platform, options, services);
                } catch (const std::exception& e) {
                    escaped = e.what();
                }
                failed = failing.failed();
            }
            const std::string out = testing::internal::GetCapturedStdout();
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(escaped, "") << "an exception left the show";
            if (!failed) {
                EXPECT_EQ(status, 0);
                break;
            }
            if (status == exit_status_orderly) {
                ++through;
                EXPECT_TRUE(platform.closed());
                EXPECT_EQ(out + err, "");
            } else if (out == "Out of memory") {
                ++startup;
                EXPECT_EQ(status, exit_status_failure);
                EXPECT_EQ(err, "");
            } else {
                ++reports;
                EXPECT_EQ(status, exit_status_failure);
                EXPECT_TRUE(platform.closed());
                EXPECT_EQ(out, "");
                EXPECT_TRUE(std::regex_match(err, numbered)) << err;
            }
            if (HasFailure()) break;
        }
        EXPECT_GT(startup, 0u);
        EXPECT_GT(reports, 50u);
        EXPECT_LE(through, 3u);
    }
}

}  // namespace
}  // namespace torveld
