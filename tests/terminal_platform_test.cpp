// The terminal back end on a pseudo-terminal of the test's own: taking the
// terminal over and giving it back, keys, the Escape delay, drawing only what
// changed, a terminal too small and one that goes away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "platform/platform_error.h"
#include "platform/terminal/terminal_platform.h"
#include "platform/vga/colours.h"
#include "platform/write_all.h"

namespace torveld::platform {
namespace {

class PseudoTerminal : public ::testing::Test {
protected:
    void SetUp() override { open_pty(80, 25); }
    void TearDown() override {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }

    void open_pty(int columns, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        char name[256] = {};
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, &size), 0);
        device = name;
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }

    // Everything the program has written to the terminal so far.
    std::string output() {
        std::string all;
        char bytes[4096];
        for (;;) {
            const ssize_t n = ::read(master, bytes, sizeof bytes);
            if (n <= 0) break;
            all.append(bytes, static_cast<std::size_t>(n));
        }
        return all;
    }

    // Pumps until count keys are on the queue; each pump must bring some.
    static void pump_keys(TerminalPlatform& platform, KeyQueue& keys, std::size_t count) {
        while (keys.size() < count) {
            const std::size_t before = keys.size();
            platform.pump(keys, 2000);
            ASSERT_GT(keys.size(), before) << "pump returned without the keys";
        }
    }

    void type(const std::string& bytes) { ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

    [[nodiscard]] termios modes() const {
        termios t{};
        tcgetattr(slave, &t);
        return t;
    }

    [[nodiscard]] TerminalOptions options() const {
        TerminalOptions o;
        o.device = device;
        o.colour_depth = terminal::ColourDepth::sixteen;
        o.term = "xterm";
        o.codeset = "UTF-8";
        return o;
    }

    int master = -1;
    int slave = -1;
    std::string device;
};

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

Frame text_frame() {
    Frame f;
    f.cells.assign(80 * 25, TextCell{});
    f.palette = vga::default_palette(0);
    return f;
}

TEST_F(PseudoTerminal, TakesTheTerminalOverAndGivesItBackAsItWas) {
    const termios before = modes();
    TerminalPlatform platform(options());
    platform.open();
    const termios during = modes();
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(during.c_iflag & (ICRNL | IXON), 0u);
    const std::string taken = output();
    EXPECT_NE(taken.find("\x1b[?1049h"), std::string::npos);  // the alternate screen
    EXPECT_NE(taken.find("\x1b[?25l"), std::string::npos);    // no cursor
    platform.close();
    EXPECT_TRUE(same_modes(modes(), before));
    const std::string given = output();
    for (const std::string_view restore : {"\x1b[?2026l", "\x1b[0m", "\x1b[?7h", "\x1b[?25h", "\x1b[?1049l"}) {
        EXPECT_NE(given.find(restore), std::string::npos) << restore.substr(1);
    }
    platform.close();  // a second close changes nothing
    EXPECT_EQ(output(), "");
}

TEST_F(PseudoTerminal, ATerminalTooSmallIsRefusedBeforeAnythingIsDrawn) {
    for (const auto& [columns, rows] : {std::pair{79, 24}, std::pair{80, 23}}) {
        TearDown();
        open_pty(columns, rows);
        const termios before = modes();
        TerminalPlatform platform(options());
        try {
            platform.open();
            ADD_FAILURE() << "open() accepted " << columns << " x " << rows;
        } catch (const PlatformError& e) {
            EXPECT_EQ(std::string(e.what()), "the terminal is " + std::to_string(columns) + " x " +
                                                 std::to_string(rows) +
                                                 "; the show needs at least 80 x 24 (columns x rows)");
        }
        EXPECT_EQ(output(), "");
        EXPECT_TRUE(same_modes(modes(), before));
        platform.close();
        EXPECT_EQ(output(), "");
    }
}

TEST_F(PseudoTerminal, ATerminalWithoutCursorAddressingIsRefusedBeforeAnythingIsWritten) {
    for (const char* term : {"dumb", "", "unknown"}) {
        const termios before = modes();
        TerminalOptions o = options();
        o.term = term;
        TerminalPlatform platform(o);
        try {
            platform.open();
            ADD_FAILURE() << "open() accepted TERM=" << term;
        } catch (const PlatformError& e) {
            EXPECT_NE(std::string(e.what()).find("place the cursor"), std::string::npos) << e.what();
        }
        EXPECT_EQ(output(), "") << term;
        EXPECT_TRUE(same_modes(modes(), before));
        platform.close();
        EXPECT_EQ(output(), "");
    }
}

TEST_F(PseudoTerminal, ALatin1TerminalIsWrittenAndReadInLatin1) {
    TerminalOptions o = options();
    o.codeset = "ISO-8859-1";
    TerminalPlatform platform(o);
    platform.open();
    output();
    Frame frame = text_frame();
    frame.cells[0] = {0x82, 7, 0};  // é
    frame.cells[1] = {0xB1, 7, 0};  // ▒
    frame.cells[2] = {0xC9, 7, 0};  // ╔
    platform.present(frame);
    EXPECT_NE(output().find("m\xE9#+"), std::string::npos);
    type("\xE9\xFC");
    KeyQueue keys;
    pump_keys(platform, keys, 2);
    EXPECT_EQ(keys.pop(), (KeyPress{130, 0}));
    EXPECT_EQ(keys.pop(), (KeyPress{0x81, 0}));
}

TEST_F(PseudoTerminal, ALoneByteThatIsNotUtf8IsOneKeyAfterTheDelay) {
    TerminalPlatform platform(options());
    platform.open();
    type("\xE9");
    KeyQueue keys;
    platform.pump(keys, 2000);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.pop(), (KeyPress{0xE9, 0}));
}

TEST_F(PseudoTerminal, NoTerminalIsAClearError) {
    TerminalOptions o = options();
    o.device = "/nonexistent/tty";
    TerminalPlatform platform(o);
    EXPECT_THROW(platform.open(), PlatformError);
}

TEST_F(PseudoTerminal, KeysArriveAsPcKeys) {
    TerminalPlatform platform(options());
    platform.open();
    type("a\x1b[A\x03\r\x7f\xc3\xa9");
    KeyQueue keys;
    // All typed at once; the first pump that sees them takes them all.
    pump_keys(platform, keys, 6);
    const KeyPress expected[] = {{'a', 0}, {0, 0x48}, {3, 0}, {13, 0}, {8, 0}, {130, 0}};
    for (const KeyPress& k : expected) EXPECT_EQ(keys.pop(), k);
}

TEST_F(PseudoTerminal, ALoneEscapeIsTheEscapeKeyAfterTheDelay) {
    TerminalPlatform platform(options());
    platform.open();
    KeyQueue keys;
    type("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    platform.pump(keys, 0);
    // Too soon to tell from the start of a sequence (the delay is 25 ms).
    EXPECT_TRUE(keys.empty());
    platform.pump(keys, 2000);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.pop(), (KeyPress{27, 0}));
}

TEST_F(PseudoTerminal, APumpWithoutKeysWaitsItsTime) {
    TerminalPlatform platform(options());
    platform.open();
    KeyQueue keys;
    const auto start = std::chrono::steady_clock::now();
    platform.pump(keys, 60);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    EXPECT_TRUE(keys.empty());
    platform.pump(keys, 0);
    EXPECT_TRUE(keys.empty());
}

TEST_F(PseudoTerminal, PresentSendsOnlyWhatChanged) {
    TerminalPlatform platform(options());
    platform.open();
    Frame frame = text_frame();
    frame.cells[0] = {'X', 14, 1};
    platform.present(frame);
    const std::string first = output();
    EXPECT_NE(first.find("\x1b[?2026h"), std::string::npos);
    EXPECT_NE(first.find("\x1b[0;93;44mX"), std::string::npos);
    platform.present(frame);
    EXPECT_EQ(output(), "");
    frame.cells[81] = {'Y', 14, 1};
    platform.present(frame);
    EXPECT_EQ(output(), "\x1b[?2026h\x1b[2;2H\x1b[0;93;44mY\x1b[?2026l");
    platform.close();
}

TEST_F(PseudoTerminal, ConsoleFlagsAreFalseForAnotherTerminal) {
    TerminalPlatform platform(options());
    platform.open();
    // The test's own standard input and output are not this pseudo-terminal.
    EXPECT_FALSE(platform.standard_input_is_console());
    EXPECT_FALSE(platform.standard_output_is_console());
}

// In a child of its own: the pseudo-terminal as the controlling terminal,
// reached as /dev/tty, with standard input and output on it or not. Exits 0
// when the console flags come out as expected.
[[noreturn]] void check_console_flags(int slave, bool input_on_terminal, bool output_on_terminal) {
    const int elsewhere = ::open("/dev/null", O_RDWR);
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0 || elsewhere < 0) _exit(3);
    dup2(input_on_terminal ? slave : elsewhere, STDIN_FILENO);
    dup2(output_on_terminal ? slave : elsewhere, STDOUT_FILENO);
    TerminalPlatform platform;  // /dev/tty
    platform.open();
    const bool right = platform.standard_input_is_console() == input_on_terminal &&
                       platform.standard_output_is_console() == output_on_terminal;
    platform.close();
    _exit(right ? 0 : 1);
}

TEST_F(PseudoTerminal, ConsoleFlagsForTheControllingTerminal) {
    // Forked, so that the child has this test's pseudo-terminal.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(check_console_flags(slave, true, true), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(check_console_flags(slave, false, true), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(check_console_flags(slave, true, false), ::testing::ExitedWithCode(0), "");
}

TEST_F(PseudoTerminal, ATerminalThatGoesAwayEndsTheProgramByHangup) {
    // The child runs the test afresh, with a pseudo-terminal of its own of
    // which it holds the only master side: closing it hangs the terminal up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TerminalPlatform platform(options());
            platform.open();
            ::close(master);
            ::close(slave);
            KeyQueue keys;
            platform.pump(keys, wait_forever_ms);
        },
        ::testing::KilledBySignal(SIGHUP), "");
}

TEST_F(PseudoTerminal, AReportToAPipeWithoutReaderStillGivesTheTerminalBack) {
    // Standard output is a pipe whose reader is gone, as in `torveld | head
    // -c 0`: writing the report there must not kill the program while it has
    // the terminal. Forked, so that the child uses this test's terminal.
    GTEST_FLAG_SET(death_test_style, "fast");
    const termios before = modes();
    EXPECT_EXIT(
        {
            int ends[2];
            if (pipe(ends) != 0) _exit(2);
            ::close(ends[0]);
            dup2(ends[1], STDOUT_FILENO);
            TerminalPlatform platform(options());
            platform.open();
            write_all(STDOUT_FILENO, "\r\nFile not found in module TORVELD  at address 1234:0042\r\n");
            platform.close();
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(same_modes(modes(), before));
    EXPECT_TRUE(output().ends_with("\x1b[?1049l"));
}

TEST_F(PseudoTerminal, SigtermGivesTheTerminalBackAndKills) {
    // Forked, so that the child uses this test's pseudo-terminal.
    GTEST_FLAG_SET(death_test_style, "fast");
    const termios before = modes();
    EXPECT_EXIT(
        {
            TerminalPlatform platform(options());
            platform.open();
            raise(SIGTERM);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_TRUE(same_modes(modes(), before));
    const std::string written = output();
    EXPECT_TRUE(written.ends_with("\x1b[?1049l")) << testing::PrintToString(written);
}

}  // namespace
}  // namespace torveld::platform
