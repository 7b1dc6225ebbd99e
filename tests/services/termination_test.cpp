// The orderly end, the failure report, the key prompt and the exit statuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "failing_allocation.h"
#include "services/termination.h"
#include "test_support.h"

namespace torveld {
namespace {

using platform::HeadlessOptions;
using platform::KeyPress;

std::string screen_row(const platform::Frame& f, int row) {
    std::string s;
    for (int c = 1; c <= f.columns; ++c) s += static_cast<char>(f.cell(row, c).code);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST(Report, LocationIsStableHexOfTheUnitAndLine) {
    const CallSite a{"/any/where/screenshot_page.cpp", 0x2A};
    const CallSite b{"/elsewhere/screenshot_page.cpp", 0x2A};
    EXPECT_EQ(format_location(a), format_location(b));
    EXPECT_EQ(format_location(a).size(), 9u);
    EXPECT_EQ(format_location(a).substr(4), ":002A");
    EXPECT_NE(format_location(a), format_location(CallSite{"notice_page.cpp", 0x2A}));
}

TEST(Report, WrittenToStandardOutputByteForByteWhenItIsAFile) {
    test::HeadlessRun run;
    const CallSite site{"screenshot_page.cpp", 17};
    const int status = run.run([&](Services& sv) {
        sv.screen.set_screen_mode(9);
        sv.termination.report_fatal_error(53, site);
    });
    EXPECT_EQ(status, 255);
    EXPECT_EQ(run.output.str(),
              "\r\nFile not found in module TORVELD  at address " + format_location(site) + "\r\n");
    EXPECT_EQ(run.services.termination.current_error_code(), 0x1035);
    // No prompt: the back end's clock never moved.
    EXPECT_EQ(run.platform.elapsed_ms(), 0);
    // The display was given back in text mode, cleared.
    EXPECT_EQ(run.services.screen.state().mode(), 0);
    EXPECT_EQ(screen_row(run.platform.last_frame(), 1), "");
    EXPECT_TRUE(run.platform.closed());
}

TEST(Report, AnUnknownNumberIsUnprintable) {
    test::HeadlessRun run;
    run.run([](Services& sv) { sv.termination.report_fatal_error(200, CallSite{"x.cpp", 1}); });
    EXPECT_TRUE(run.output.str().starts_with("\r\nUnprintable error in module TORVELD  at address "));
}

TEST(Report, OnTheConsoleShowsOnScreenAndWaitsForAKeyPressedAfterThePrompt) {
    HeadlessOptions o;
    o.console = true;
    // The first key is typed before the prompt and discarded; the second ends it.
    o.keys = {{0.0, KeyPress{'a', 0}}, {7.0, KeyPress{'b', 0}}};
    test::HeadlessRun run(o);
    const int status = run.run([](Services& sv) {
        sv.screen.locate(3, 1);
        sv.screen.print_text("before", false);
        sv.termination.report_fatal_error(5, CallSite{"notice_page.cpp", 9});
    });
    EXPECT_EQ(status, 255);
    EXPECT_EQ(run.output.str(), "");
    EXPECT_GE(run.platform.elapsed_ms(), 7000);
    // A failure in text mode leaves the report and the prompt on the screen.
    const platform::Frame& f = run.platform.last_frame();
    EXPECT_EQ(screen_row(f, 3), "before");
    EXPECT_EQ(screen_row(f, 4),
              "Illegal function call in module TORVELD  at address " + format_location({"notice_page.cpp", 9}));
    EXPECT_EQ(screen_row(f, 5), "");
    EXPECT_EQ(screen_row(f, 6), "Hit any key to return to system");
    EXPECT_EQ(run.services.screen.state().cursor.row, 7);
    // What is kept to be copied to standard error once the display is given
    // back is the report alone: the prompt asked for a key that was pressed.
    EXPECT_EQ(run.services.termination.kept_report(),
              "\r\nIllegal function call in module TORVELD  at address " + format_location({"notice_page.cpp", 9}) +
                  "\r\n");
}

TEST(Report, ThePromptsBriefDelayDropsEveryKeyThatComesDuringIt) {
    // The failure comes at virtual time 0 and the delay lasts 100 ms: keys
    // that come up to then are dropped however many there are, and the first
    // key after it ends the prompt.
    struct Case {
        const char* what;
        std::vector<double> key_times_s;
        std::int64_t prompt_ends_ms;
    };
    const Case cases[] = {
        {"a key typed with the failure and one right after it", {0.0, 0.05, 7.0}, 7000},
        {"three keys in the delay", {0.01, 0.02, 0.09, 0.4}, 400},
        {"one key just after the delay", {0.03, 0.101}, 101},
        {"no key in the delay", {2.5}, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessOptions o;
        o.console = true;
        for (const double at_s : c.key_times_s) o.keys.push_back({at_s, KeyPress{'k', 0}});
        test::HeadlessRun run(o);
        const int status = run.run([](Services& sv) { sv.termination.report_fatal_error(53, CallSite{"x.cpp", 1}); });
        EXPECT_EQ(status, 255);
        EXPECT_EQ(run.platform.elapsed_ms(), c.prompt_ends_ms);
    }
}

TEST(End, FromGraphicsModeGivesBackAClearedTextScreenWithStatus0) {
    test::HeadlessRun run;
    const int status = run.run([](Services& sv) {
        sv.screen.set_screen_mode(9);
        sv.screen.print_text("page", true);
        sv.termination.end_program();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run.output.str(), "");
    EXPECT_EQ(run.platform.elapsed_ms(), 0);
    const ScreenState& s = run.services.screen.state();
    EXPECT_EQ(s.mode(), 0);
    EXPECT_EQ(s.cursor.row, 1);
    EXPECT_EQ(s.cursor.column, 1);
    EXPECT_EQ(run.platform.last_frame().mode, 0);
    EXPECT_TRUE(run.platform.closed());
}

TEST(End, InTextModeKeepsTheScreen) {
    test::HeadlessRun run;
    run.run([](Services& sv) {
        sv.screen.print_text("kept", false);
        sv.termination.end_program();
    });
    EXPECT_EQ(screen_row(run.platform.last_frame(), 1), "kept");
}

TEST(End, AFailingServiceEndsTheRunAtThatStep) {
    test::HeadlessRun run;
    bool after = false;
    const int status = run.run([&](Services& sv) {
        sv.screen.set_screen_mode(13);
        after = true;
    });
    EXPECT_EQ(status, 255);
    EXPECT_FALSE(after);
    EXPECT_TRUE(run.output.str().starts_with("\r\nIllegal function call in module TORVELD "));
}

TEST(Report, ThatCannotBeWrittenKeepsStatus255AndTheCause) {
    struct OutputCase {
        const char* name;
        int fd;
        int error;
    };
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const std::vector<OutputCase> cases{{"a full disk", full, ENOSPC}, {"a closed output", -1, EBADF}};
    for (const OutputCase& c : cases) {
        platform::HeadlessPlatform platform;
        ServiceOptions options;
        options.output_fd = c.fd;
        Services services(platform, options);
        int status = -1;
        try {
            services.termination.report_fatal_error(53, CallSite{"screenshot_page.cpp", 17});
        } catch (const ProgramExit& end) {
            status = end.status;
        }
        EXPECT_EQ(status, 255) << c.name;
        EXPECT_EQ(services.termination.report_write_error(), c.error) << c.name;
        EXPECT_TRUE(platform.closed()) << c.name;
    }
    ::close(full);
    test::HeadlessRun written;
    EXPECT_EQ(written.run([](Services& sv) { sv.termination.report_fatal_error(53, CallSite{"a.cpp", 1}); }), 255);
    EXPECT_EQ(written.services.termination.report_write_error(), 0);
}

TEST(Report, MemoryThatRunsOutInAStepIsError7AtTheStep) {
    test::HeadlessRun run;
    const CallSite site{"run_presentation.cpp", 9};
    bool after = false;
    const int status = run.run([&](Services& sv) {
        sv.termination.run_step([] { throw std::bad_alloc(); }, site);
        after = true;
    });
    EXPECT_EQ(status, 255);
    EXPECT_FALSE(after);
    EXPECT_EQ(run.output.str(), "\r\nOut of memory in module TORVELD  at address " + format_location(site) + "\r\n");
    EXPECT_EQ(run.services.termination.current_error_code(), 0x1007);
}

TEST(Report, MemoryThatRunsOutForAGraphicsModeIsError7OnTheScreenAsItWas) {
    // The notice page is on the text screen when the map's mode cannot get
    // its pixels: the report and the prompt go onto that text screen.
    HeadlessOptions o;
    o.console = true;
    o.keys = {{3.0, KeyPress{'k', 0}}};
    test::HeadlessRun run(o);
    const CallSite site{"run_presentation.cpp", 11};
    const int status = run.run([&](Services& sv) {
        sv.screen.print_text("notice", false);
        sv.termination.run_step(
            [&] {
                const test::FailingAllocation failing(1);
                sv.screen.set_screen_mode(12);
            },
            site);
    });
    EXPECT_EQ(status, 255);
    EXPECT_EQ(run.services.termination.current_error_code(), 0x1007);
    const platform::Frame& f = run.platform.last_frame();
    EXPECT_EQ(f.mode, 0);
    EXPECT_EQ(screen_row(f, 1), "notice");
    EXPECT_EQ(screen_row(f, 2), "Out of memory in module TORVELD  at address " + format_location(site));
    EXPECT_EQ(screen_row(f, 4), "Hit any key to return to system");
    EXPECT_EQ(run.platform.elapsed_ms(), 3000);
    EXPECT_TRUE(run.platform.closed());
}

TEST(Report, MemoryThatRunsOutWhileTheReportIsWrittenStillEndsWith255WithTheReportWhole) {
    // Each allocation from the report on fails in turn, alone or with every
    // one after it (memory that stays out), until the report and the closing
    // steps need none that has not been tried. The report needs no memory:
    // it is always written whole, and the display is always given back.
    const CallSite site{"screenshot_page.cpp", 17};
    const std::string report = "\r\nFile not found in module TORVELD  at address " + format_location(site) + "\r\n";
    using Then = test::FailingAllocation::Then;
    for (const Then then : {Then::succeed, Then::fail}) {
        for (const bool console : {false, true}) {
            SCOPED_TRACE(std::string(console ? "on the console" : "standard output a file") +
                         (then == Then::fail ? ", memory staying out" : ""));
            std::size_t tried = 0;
            for (std::size_t n = 1;; ++n) {
                SCOPED_TRACE("allocation " + std::to_string(n));
                HeadlessOptions o;
                o.console = console;
                o.keys = {{1.0, KeyPress{'k', 0}}};
                test::HeadlessRun run(o);
                run.services.screen.set_screen_mode(9);
                int status = -1;
                bool failed = false;
                {
                    const test::FailingAllocation failing(n, then);
                    status = run.run([&](Services& sv) { sv.termination.report_fatal_error(53, site); });
                    failed = failing.failed();
                }
                if (!failed) break;
                ++tried;
                EXPECT_EQ(status, 255);
                EXPECT_EQ(run.services.termination.current_error_code(), 0x1035);
                EXPECT_TRUE(run.platform.closed());
                EXPECT_EQ(console ? run.services.termination.kept_report() : run.output.str(), report);
                // The screen is whole in whichever mode it was left.
                const platform::Frame& f = run.services.screen.state().contents;
                EXPECT_EQ(f.mode == 0 ? f.cells.size() : f.pixels.size(), f.mode == 0 ? 80u * 25u : 640u * 350u);
            }
            EXPECT_GT(tried, 0u);
        }
    }
}

// An observer whose last screen fails as the fixture says.
class FailingAtTheEnd : public DisplayObserver {
public:
    explicit FailingAtTheEnd(std::function<void()> fail) : fail_(std::move(fail)) {}
    void pause_begins(const platform::Frame&, double) override {}
    void pause_ends(double) override {}
    void final_screen(const platform::Frame&) override { fail_(); }

private:
    std::function<void()> fail_;
};

// A back end that runs out of memory for every frame it is given from the
// moment it is told to.
class RunningOutOfMemory : public platform::HeadlessPlatform {
public:
    using HeadlessPlatform::HeadlessPlatform;
    void present(const platform::Frame& frame) override {
        if (out_of_memory) throw std::bad_alloc();
        HeadlessPlatform::present(frame);
    }
    bool out_of_memory = false;
};

TEST(End, AFailureWhileTheClosingStepsRunStillGivesTheDisplayBack) {
    struct Case {
        const char* what;
        bool console;
        bool after_a_failure;  // else the orderly end
        bool present_fails;    // the back end runs out of memory for the prompt's frame
        std::function<void(Services&)> at_the_last_screen;
        int status;
    };
    const Case cases[] = {
        {"memory runs out for the last screen", false, false, false, [](Services&) { throw std::bad_alloc(); }, 0},
        {"memory runs out for the last screen of a failure", false, true, false,
         [](Services&) { throw std::bad_alloc(); }, 255},
        {"a service fails at the last screen", false, false, false,
         [](Services& sv) { sv.termination.report_fatal_error(5, CallSite{"x.cpp", 2}); }, 255},
        {"a service fails at the last screen of a failure", false, true, false,
         [](Services& sv) { sv.termination.report_fatal_error(5, CallSite{"x.cpp", 2}); }, 255},
        {"memory runs out for the prompt's frame", true, true, true, [](Services&) {}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessOptions o;
        o.console = c.console;
        o.keys = {{1.0, KeyPress{'k', 0}}};
        RunningOutOfMemory platform(o);
        const test::CapturedOutput output;
        ServiceOptions options;
        options.output_fd = output.fd();
        Services services(platform, options);
        FailingAtTheEnd observer([&] { c.at_the_last_screen(services); });
        services.display.set_observer(&observer);
        services.screen.set_screen_mode(9);
        services.display.refresh();
        platform.out_of_memory = c.present_fails;
        int status = -1;
        try {
            if (c.after_a_failure) services.termination.report_fatal_error(53, CallSite{"y.cpp", 1});
            services.termination.end_program();
        } catch (const ProgramExit& end) {
            status = end.status;
        }
        EXPECT_EQ(status, c.status);
        EXPECT_TRUE(platform.closed());
        // The first failure is the one reported, once; one that comes while
        // the orderly end runs is reported too.
        const int expected_code = c.after_a_failure ? 0x1035 : c.status == 0 ? 0 : 0x1005;
        EXPECT_EQ(services.termination.current_error_code(), expected_code);
        std::string expected_report;
        if (expected_code == 0x1035) {
            expected_report =
                "\r\nFile not found in module TORVELD  at address " + format_location({"y.cpp", 1}) + "\r\n";
        } else if (expected_code == 0x1005) {
            expected_report =
                "\r\nIllegal function call in module TORVELD  at address " + format_location({"x.cpp", 2}) + "\r\n";
        }
        EXPECT_EQ(c.console ? services.termination.kept_report() : output.str(), expected_report);
    }
}

}  // namespace
}  // namespace torveld
