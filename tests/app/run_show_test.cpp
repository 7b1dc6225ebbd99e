// The show run on a back end: a display closed by the user (its window)
// stops it at once, and a failure report shown on the console is told again
// on standard error once the display is given back.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/run_show.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform_error.h"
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

}  // namespace
}  // namespace torveld
