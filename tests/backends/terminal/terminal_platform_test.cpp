// The terminal back end on a pseudo-terminal of the test's own: taking the
// terminal over and giving it back, keys, the Escape delay, drawing only what
// changed, a terminal too small and one that goes away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include <atomic>
#include <climits>
#include <cstdint>
#include <mutex>
#include <utility>

#include "host/write_all.h"
#include "pc/keys/pc_keys.h"
#include "pc/vga/colours.h"
#include "platform/platform_error.h"
#include "backends/terminal/colour_answers.h"
#include "backends/terminal/grid_writer.h"
#include "tty/terminal_codes.h"
#include "backends/terminal/terminal_platform.h"
#include "backends/terminal/terminal_size.h"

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
        // Half blocks without asking the terminal, whatever TMUX says: the
        // tests that ask are AskingTerminal's.
        o.graphics = terminal::GraphicsChoice::blocks;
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
    for (const std::string_view restore : {"\x1b[0m", "\x1b[?7h", "\x1b[?25h", "\x1b[?1049l"}) {
        EXPECT_NE(given.find(restore), std::string::npos) << restore.substr(1);
    }
    // Every update ended the synchronized output it began: ending it again
    // makes terminals complain (kitty logs a stop while not in pending mode).
    EXPECT_EQ(given.find("\x1b[?2026l"), std::string::npos);
    EXPECT_EQ(given.find('\x18'), std::string::npos);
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

// The descriptors this process holds open.
std::size_t open_descriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST_F(PseudoTerminal, AnOpenThatFailsThrowsPlatformErrorAndHoldsNothing) {
    // Another pseudo-terminal, taken by another back end of this program.
    int other_master = -1;
    int other_slave = -1;
    char other_name[256] = {};
    ASSERT_EQ(openpty(&other_master, &other_slave, other_name, nullptr, nullptr), 0);
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ioctl(other_slave, TIOCSWINSZ, &size);
    TerminalOptions other = options();
    other.device = other_name;
    TerminalPlatform first(other);
    first.open();

    struct Case {
        std::string device;
        std::string expected_message;
    };
    const Case cases[] = {
        {"/dev/null", "/dev/null is not a terminal"},
        {"/nonexistent/tty",
         "cannot open the terminal /nonexistent/tty: No such file or directory (--display=headless runs without one)"},
        // The signal guard refuses a second terminal: its own failure, told
        // as the back end's.
        {device, "cannot use the terminal " + device + ": the terminal is already in use by this program"},
    };
    for (const Case& c : cases) {
        const termios before = modes();
        const std::size_t descriptors = open_descriptors();
        TerminalOptions o = options();
        o.device = c.device;
        TerminalPlatform platform(o);
        try {
            platform.open();
            ADD_FAILURE() << "open() accepted " << c.device;
        } catch (const PlatformError& e) {
            EXPECT_EQ(std::string(e.what()), c.expected_message);
        }
        EXPECT_EQ(open_descriptors(), descriptors) << c.device << ": a descriptor is left open";
        EXPECT_EQ(output(), "") << c.device;
        EXPECT_TRUE(same_modes(modes(), before)) << c.device;
        platform.close();
    }
    // The terminal in use is still the first one's; once it is given back,
    // the one refused opens, which a guard left armed would prevent.
    KeyQueue keys;
    ASSERT_EQ(::write(other_master, "a", 1), 1);
    first.pump(keys, 2000);
    EXPECT_EQ(keys.size(), 1u);
    first.close();
    TerminalPlatform again(options());
    EXPECT_NO_THROW(again.open());
    again.close();
    ::close(other_master);
    ::close(other_slave);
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

// A string the terminal sends is no key, whole, however it ends; its
// introducer alone, as Alt+P or Alt+] send it, is that key once the Escape
// delay is over.
TEST_F(PseudoTerminal, AStringFromTheTerminalIsNoKeyAndItsIntroducerAloneIsAnAltKey) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<KeyPress> keys;
    };
    const Case cases[] = {
        {"version answer", "\x1bP>|xterm(388)\x1b\\", {}},
        {"colour answer ended by BEL", "\x1b]11;rgb:0000/0000/0000\a", {}},
        {"Alt+P", "\x1bP", {{0, 0x19}}},
        {"Alt+]", "\x1b]", {{0, 0x1B}}},
    };
    TerminalPlatform platform(options());
    platform.open();
    for (const Case& c : cases) {
        type(c.bytes);
        KeyQueue keys;
        // Three waits, each longer than the Escape delay.
        for (int i = 0; i < 3 && keys.size() < c.keys.size() + 1; ++i) platform.pump(keys, 60);
        std::vector<KeyPress> got;
        while (!keys.empty()) got.push_back(keys.pop());
        EXPECT_EQ(got, c.keys) << c.name;
    }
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


// A graphics frame of mode 12: a colour for every eight rows, nothing printed.
Frame graphics_frame() {
    Frame f;
    f.mode = 12;
    f.rows = 30;
    f.width_px = 640;
    f.height_px = 480;
    f.pixels.resize(640 * 480);
    for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<std::uint8_t>((i / 640 / 8) % 16);
    f.printed.assign(80 * 30, PrintedGlyph{});
    f.palette = vga::default_palette(12);
    f.generation = 1;
    return f;
}

// The capability query asked outside any multiplexer, whatever runs the
// tests, on a terminal that is read all the time (a picture is larger than a
// pseudo-terminal's buffer) and answers the query with the pieces given.
class AskingTerminal : public PseudoTerminal {
protected:
    // These tests leave the choice to the terminal's answers.
    [[nodiscard]] TerminalOptions options() const {
        TerminalOptions o = PseudoTerminal::options();
        o.graphics = terminal::GraphicsChoice::automatic;
        return o;
    }

    void SetUp() override {
        PseudoTerminal::SetUp();
        unsetenv("TMUX");
        unsetenv("STY");
        setenv("TERM", "xterm-256color", 1);
    }

    void TearDown() override {
        stop = true;
        if (terminal.joinable()) terminal.join();
        PseudoTerminal::TearDown();
    }

    // Each piece is written a few milliseconds after the one before, so that
    // each is a read of its own: the pieces once the question (DA1) has come,
    // or once `trigger` has; the sixel pieces once the sixel questions have.
    void answer_with(std::vector<std::string> pieces, std::vector<std::string> sixel_pieces = {},
                     std::string trigger = "\x1b[c") {
        terminal = std::thread([this, pieces = std::move(pieces), sixel_pieces = std::move(sixel_pieces),
                                trigger = std::move(trigger)] {
            const auto write_pieces = [this](const std::vector<std::string>& to_write) {
                for (const std::string& piece : to_write) {
                    EXPECT_EQ(::write(master, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
                    std::this_thread::sleep_for(std::chrono::milliseconds(8));
                }
            };
            bool answered = false;
            bool answered_sixels = false;
            std::string seen;
            while (!stop) {
                const std::string bytes = PseudoTerminal::output();
                {
                    std::lock_guard lock(mutex);
                    received += bytes;
                }
                seen += bytes;
                if (!answered && seen.find(trigger) != std::string::npos) {
                    answered = true;
                    if (before_answering) before_answering();
                    write_pieces(pieces);
                }
                if (!answered_sixels && seen.find(terminal::sixel_questions) != std::string::npos) {
                    answered_sixels = true;
                    write_pieces(sixel_pieces);
                }
                if (bytes.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }

    // What the program wrote since the last call, once it has been quiet for 50 ms.
    std::string written() {
        std::size_t size = SIZE_MAX;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::lock_guard lock(mutex);
            if (received.size() == size) break;
            size = received.size();
        }
        std::lock_guard lock(mutex);
        return std::exchange(received, {});
    }

    void set_pixels(int width_px, int height_px) {
        winsize size{};
        ioctl(slave, TIOCGWINSZ, &size);
        size.ws_xpixel = static_cast<unsigned short>(width_px);
        size.ws_ypixel = static_cast<unsigned short>(height_px);
        ioctl(slave, TIOCSWINSZ, &size);
    }

    // Run by the terminal's thread once the question has come, before it answers.
    std::function<void()> before_answering;
    std::thread terminal;
    std::atomic<bool> stop = false;
    std::mutex mutex;
    std::string received;
};

// How soon the first page comes is bench/terminal_start's figure; here, what
// a terminal that answers nothing is asked and then shown.
TEST_F(AskingTerminal, ATerminalThatAnswersNothingIsAskedOnceAndShownHalfBlocks) {
    answer_with({});
    TerminalPlatform platform(options());
    platform.open();
    const std::string taken = written();
    EXPECT_TRUE(taken.ends_with("\x1b[c")) << "DA1 is asked last";
    // Only what no terminal shows: a terminal that names nothing is not
    // sent the kitty query.
    EXPECT_TRUE(taken.ends_with(terminal::first_questions));
    EXPECT_EQ(taken.find("\x1b_G"), std::string::npos);
    platform.present(graphics_frame());
    const std::string drawn = written();
    EXPECT_NE(drawn.find("\xe2\x96\x80"), std::string::npos);  // upper half blocks
    EXPECT_EQ(drawn.find("\x1bP"), std::string::npos);
    EXPECT_EQ(drawn.find("\x1b_G"), std::string::npos);
}

struct AnswerCase {
    const char* name;
    std::vector<std::string> pieces;  // "x" is a key typed meanwhile
    std::string expected;             // in the output of a graphics frame
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class TerminalAnswers : public AskingTerminal, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(TerminalAnswers, PickThePictureAndKeysTypedMeanwhileStillCount) {
    set_pixels(800, 400);
    answer_with(GetParam().pieces);
    TerminalPlatform platform(options());
    platform.open();
    // The first graphics frame waits for the answers.
    platform.present(graphics_frame());
    KeyQueue keys;
    platform.pump(keys, 0);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.pop(), (KeyPress{'x', 0}));
    const std::string drawn = written();
    EXPECT_NE(drawn.find(GetParam().expected), std::string::npos);
    EXPECT_EQ(drawn.find("\xe2\x96\x80"), std::string::npos) << "no half blocks";
    // The same frame again sends nothing.
    platform.present(graphics_frame());
    EXPECT_EQ(written(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalAnswers,
    ::testing::ValuesIn(std::vector<AnswerCase>{
        {"sixel_split_across_reads", {"\x1b[?2;0;10", "00;1000S", "x", "\x1b[?6", "3;1;4", ";22c"}, "\x1bP"},
        {"kitty_split_across_reads", {"\x1b_Gi=3", "1;OK\x1b", "\\x\x1b[?62;22c"}, "\x1b_Ga=T"},
        {"kitty_before_sixel", {"x\x1b_Gi=31;OK\x1b\\\x1b[?63;4c"}, "\x1b_Ga=T"},
    }),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(AskingTerminal, AKittyPictureIsSentAgainAfterAResizeAndTakenOffWhenThePageGoes) {
    set_pixels(800, 400);
    answer_with({"\x1b_Gi=31;OK\x1b\\\x1b[?62c"});
    TerminalPlatform platform(options());
    platform.open();
    platform.present(graphics_frame());
    // 800 x 400 pixels: 533 x 400 from column 14, 3 pixels into it; smaller
    // than the screen, so averaged, and sent as RGB.
    EXPECT_NE(written().find("\x1b[1;14H\x1b_Ga=T,f=24,o=z,s=533,v=400,q=2,C=1,i=1,p=1,X=3,Y=0"), std::string::npos);
    // Twice the cells, twice the pixels: the picture is sent again at its new place.
    winsize size{};
    size.ws_col = 160;
    size.ws_row = 50;
    size.ws_xpixel = 1600;
    size.ws_ypixel = 800;
    ioctl(slave, TIOCSWINSZ, &size);
    std::raise(SIGWINCH);
    KeyQueue keys;
    platform.pump(keys, 200);
    const std::string redrawn = written();
    // 1600 x 800 pixels: the largest 4:3, 1067 x 800, at (266, 0): cell 26 and 6 pixels.
    EXPECT_NE(redrawn.find("\x1b[1;27H\x1b_Ga=T,f=24,o=z,s=1067,v=800,q=2,C=1,i=1,p=1,X=6,Y=0"), std::string::npos)
        << redrawn.substr(0, 200);
    // Text mode: the picture goes, the notice page is characters. The wait
    // writes what the terminal has not taken yet (a large picture), then the page.
    platform.present(text_frame());
    for (int i = 0; i < 5; ++i) platform.pump(keys, 20);
    const std::string text = written();
    EXPECT_NE(text.find("\x1b_Ga=d,d=I,i=1"), std::string::npos);
    EXPECT_EQ(text.find("\x1b_Ga=T"), std::string::npos);
}

void* no_memory(std::size_t) { return nullptr; }

TEST_F(AskingTerminal, ASixelPictureThatCannotBeEncodedFallsBackToHalfBlocks) {
    set_pixels(800, 400);
    answer_with({"\x1b[?63;4c"});
    TerminalOptions o = options();
    o.sixel_allocate = no_memory;  // every allocation of libsixel fails
    TerminalPlatform platform(o);
    platform.open();
    written();
    Frame frame = graphics_frame();
    platform.present(frame);
    const std::string drawn = written();
    EXPECT_NE(drawn.find("\xe2\x96\x80"), std::string::npos) << "upper half blocks";
    EXPECT_EQ(drawn.find("\x1bPq"), std::string::npos) << "no sixels";
    // And so for the rest of the show.
    std::fill(frame.pixels.begin(), frame.pixels.begin() + 640 * 16, std::uint8_t{15});
    ++frame.generation;
    platform.present(frame);
    const std::string again = written();
    EXPECT_FALSE(again.empty());
    EXPECT_EQ(again.find("\x1bPq"), std::string::npos);
}

struct HostileCase {
    const char* name;
    unsigned short columns;
    unsigned short rows;
    unsigned short width_px;  // the size record's pixels; 0: none
    unsigned short height_px;
    std::vector<std::string> answers;
    bool picture;  // a kitty picture, else half blocks
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileSizes : public AskingTerminal, public ::testing::WithParamInterface<HostileCase> {};

// Sizes a hostile or broken terminal reports: the show goes on, with a
// picture of bounded size or with half blocks, in bounded memory.
TEST_P(HostileSizes, ShowABoundedPictureOrHalfBlocks) {
    const HostileCase& c = GetParam();
    winsize size{};
    size.ws_col = c.columns;
    size.ws_row = c.rows;
    size.ws_xpixel = c.width_px;
    size.ws_ypixel = c.height_px;
    ioctl(slave, TIOCSWINSZ, &size);
    std::vector<std::string> answers = c.answers;
    answers.emplace_back("\x1b_Gi=31;OK\x1b\\\x1b[?62c");
    answer_with(answers);
    TerminalPlatform platform(options());
    platform.open();
    platform.present(text_frame());
    EXPECT_FALSE(written().empty());
    platform.present(graphics_frame());
    const std::string drawn = written();
    EXPECT_EQ(drawn.find("\x1b_Ga=T") != std::string::npos, c.picture);
    // Half blocks: cells in the picture's colours (blanks where both halves
    // are alike).
    if (!c.picture) {
        EXPECT_NE(drawn.find("\x1b[0;3"), std::string::npos) << "cells of the picture's colours";
    }
    // A picture of at most 2560 x 1920 (its PNG far smaller), or a grid of
    // at most 640 x 240 cells.
    EXPECT_LT(drawn.size(), std::size_t{8} << 20);
    platform.close();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileSizes,
    ::testing::ValuesIn(std::vector<HostileCase>{
        {"window_of_65535_pixels", 200, 60, 65535, 65535, {}, false},
        {"cell_answer_of_10000_pixels", 100, 37, 0, 0, {"\x1b[6;10000;10000t"}, false},
        {"65535_cells", 65535, 65535, 0, 0, {"\x1b[6;16;8t"}, true},
        {"65535_cells_of_one_pixel", 65535, 65535, 65535, 65535, {}, true},
        {"30000_columns_of_large_cells", 30000, 24, 0, 0, {"\x1b[6;128;64t"}, true},
    }),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST_F(AskingTerminal, AnAnswerThatComesLateAndSplitIsNoKeys) {
    answer_with({});
    TerminalPlatform platform(options());
    platform.open();  // given up after 200 ms
    KeyQueue keys;
    type("\x1b[?6");
    platform.pump(keys, 60);  // longer than the Escape delay
    type("3;4c");
    platform.pump(keys, 60);
    EXPECT_TRUE(keys.empty());
    type("x");
    platform.pump(keys, 200);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.pop(), (KeyPress{'x', 0}));
}

// An answer whose bytes come one at a time after its first two, each after
// a wait longer than the Escape delay (a slow line), is still no key press,
// and a key typed after it is one. Its Escape and introducer come in one
// read, as a terminal writes an answer at once: a lone Escape is the Escape
// key after the Escape delay (ALoneEscapeIsTheEscapeKeyWhileAnswersAreOwed).
struct SlowAnswerCase {
    const char* name;
    std::string answer;
};
void PrintTo(const SlowAnswerCase& c, std::ostream* os) { *os << c.name; }

class SlowAnswers : public AskingTerminal, public ::testing::WithParamInterface<SlowAnswerCase> {};

TEST_P(SlowAnswers, AreNoKeysHoweverSlowlyTheyCome) {
    answer_with({});
    TerminalPlatform platform(options());
    platform.open();  // given up after 200 ms; the answers are still owed
    KeyQueue keys;
    const std::string& answer = GetParam().answer;
    for (std::size_t i = 0; i < answer.size(); i += i == 0 ? 2 : 1) {
        const std::string piece = answer.substr(i, i == 0 ? 2 : 1);
        type(piece);
        platform.pump(keys, 30);
        ASSERT_TRUE(keys.empty()) << "after " << testing::PrintToString(piece) << ": key " << int{keys.pop().code};
    }
    type("x");
    platform.pump(keys, 2000);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.pop(), (KeyPress{'x', 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SlowAnswers,
    ::testing::ValuesIn(std::vector<SlowAnswerCase>{
        {"device_attributes", "\x1b[?62;4c"},
        {"cursor_position_row_24", "\x1b[24;80R"},
        {"cursor_position_row_2", "\x1b[2;2R"},
        {"private_mode_report", "\x1b[?25;1$y"},
        {"ansi_mode_report", "\x1b[2;2$y"},
    }),
    [](const ::testing::TestParamInfo<SlowAnswerCase>& info) { return std::string(info.param.name); });

// While the terminal still owes its answers (for up to 10 s after a
// terminal that answers nothing), a lone Escape is the Escape key after the
// Escape delay, not after the second that the start of an answer waits
// (the timeline of tests/tty/timed_key_parser_test.cpp has the rest).
TEST_F(AskingTerminal, ALoneEscapeIsTheEscapeKeyWhileAnswersAreOwed) {
    answer_with({});
    TerminalPlatform platform(options());
    platform.open();  // given up after 200 ms; the answers are still owed
    KeyQueue keys;
    type("\x1b");
    // Far less than the answer's second, far more than the Escape delay.
    platform.pump(keys, 500);
    ASSERT_EQ(keys.size(), 1u) << "the Escape was held as the start of an answer";
    EXPECT_EQ(keys.pop(), (KeyPress{27, 0}));
    // Alt+[ begins like an answer: it is held longer, and still one key.
    type("\x1b[");
    platform.pump(keys, 3000);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.pop(), *keys::alt_character_press('['));
}

TEST_F(AskingTerminal, TheNoticePageIsDrawnAtOnceAndTheAnswersTakenWhileItWaits) {
    // A terminal over a slow line: it answers only once the page has come.
    // Were the start to wait for the answers, it would wait all of the
    // query's time, and the pictures would be chosen without them.
    set_pixels(800, 400);
    answer_with({"\x1b_Gi=31;OK\x1b\\", "\x1b[?62;c\x1b[?62;c"}, {}, "mX");
    TerminalOptions o = options();
    o.query_timeout_ms = 20'000;
    TerminalPlatform platform(o);
    const auto start = std::chrono::steady_clock::now();
    platform.open();
    ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "the start waited for the answers";
    Frame page = text_frame();
    page.cells[0] = {'X', 14, 1};
    platform.present(page);
    // The notice page's pause: the answers come in meanwhile, no key.
    KeyQueue keys;
    for (int i = 0; i < 5; ++i) platform.pump(keys, 20);
    EXPECT_TRUE(keys.empty());
    platform.present(graphics_frame());
    EXPECT_NE(written().find("\x1b_Ga=T"), std::string::npos) << "no kitty picture";
}

// Answers that come after the automatic choice's wait (a loaded machine, a
// slow line) give the pictures that answers on time give: the first
// graphics frame, drawn before they came, is half blocks, and once they are
// in the pictures are chosen again and the same frame is drawn as the same
// kitty picture at the same place, over a screen erased of the blocks.
struct LateAnswerCase {
    const char* name;
    scaling::Size window_px;  // the size record's pixels, 0 x 0: none
    std::vector<std::string> answers;
};
void PrintTo(const LateAnswerCase& c, std::ostream* os) { *os << c.name; }

class LateAnswers : public AskingTerminal, public ::testing::WithParamInterface<LateAnswerCase> {
protected:
    // What the platform sends for one graphics frame with the answers given
    // once `trigger` was written: on time (the questions) or late (the first
    // colours of the half blocks drawn without them). Late, the drawing that
    // follows the answers (within 3 s of pumping) is what is returned.
    std::string picture_sent(const std::string& trigger) {
        stop = false;
        set_pixels(GetParam().window_px.width_px, GetParam().window_px.height_px);
        answer_with(GetParam().answers, {}, trigger);
        TerminalPlatform platform(options());
        platform.open();
        written();
        platform.present(graphics_frame());
        const std::string first = written();
        if (first.find("\x1b_Ga=T") != std::string::npos) return first;
        EXPECT_NE(first.find(trigger), std::string::npos)
            << "neither a picture nor half blocks: " << testing::PrintToString(first.substr(0, 200));
        KeyQueue keys;
        std::string drawn;
        for (int i = 0; i < 60 && drawn.find("\x1b_Ga=T") == std::string::npos; ++i) {
            platform.pump(keys, 50);
            drawn += written();
        }
        EXPECT_TRUE(keys.empty()) << "the answers were read as keys";
        platform.close();
        stop = true;
        terminal.join();
        return drawn;
    }
};

// The cursor move and the keys of the first kitty picture in `bytes`: its
// place and its size; empty where there is none.
std::string kitty_place(const std::string& bytes) {
    const std::size_t picture = bytes.find("\x1b_Ga=T");
    if (picture == std::string::npos) return {};
    const std::size_t move = bytes.rfind("\x1b[", picture - 1);
    const std::size_t keys_end = bytes.find(';', picture);
    return bytes.substr(move, keys_end - move);
}

TEST_P(LateAnswers, GiveThePictureThatAnswersOnTimeGive) {
    const std::string on_time = picture_sent("\x1b[c");
    const std::string on_time_place = kitty_place(on_time);
    ASSERT_FALSE(on_time_place.empty()) << "no kitty picture with the answers on time";
    TearDown();
    SetUp();
    const std::string late = picture_sent("\x1b[0;3");
    EXPECT_EQ(kitty_place(late), on_time_place) << "late answers: " << testing::PrintToString(late.substr(0, 300));
    // The half blocks are gone: the screen is erased before the picture.
    const std::size_t erased = late.find("\x1b[2J");
    ASSERT_NE(erased, std::string::npos) << "the half blocks are left under the picture";
    EXPECT_LT(erased, late.find("\x1b_Ga=T"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LateAnswers,
    ::testing::ValuesIn(std::vector<LateAnswerCase>{
        // The kitty query's answer late; the cell from the size record.
        {"kitty_answer", {800, 400}, {"\x1b_Gi=31;OK\x1b\\", "\x1b[?62;c\x1b[?62;c"}},
        // The cell's size late too: only the terminal's answer tells it.
        {"kitty_answer_and_cell_size",
         {0, 0},
         {"\x1b[6;16;8t", "\x1b_Gi=31;OK\x1b\\", "\x1b[?62;c\x1b[?62;c"}},
    }),
    [](const ::testing::TestParamInfo<LateAnswerCase>& info) { return std::string(info.param.name); });

TEST_F(AskingTerminal, TheStartSendsTheQuestionsOnTheAlternateScreenAndOnlyThose) {
    answer_with({"\x1b[?62;1;22c"});
    TerminalPlatform platform(options());
    platform.open();
    // The first round; the next goes once its answers are read.
    EXPECT_EQ(written(), std::string(tty::codes::take_over) + std::string(terminal::first_questions));
    platform.present(graphics_frame());
    platform.close();
    const std::string rest = written();
    EXPECT_EQ(rest.find("\x1b[?1;1;0S"), std::string::npos);
    EXPECT_EQ(rest.find("\x1b[?2;1;0S"), std::string::npos);
    EXPECT_EQ(rest.find(terminal::first_questions), std::string::npos) << "asked twice";
}

// The sixel questions only after a device attributes answer that lists
// sixels: other terminals cannot parse them.
struct SixelQuestionCase {
    const char* name;
    std::vector<std::string> answers;
    bool sixel_questions;
    std::string expected;  // in the output of a graphics frame
};
void PrintTo(const SixelQuestionCase& c, std::ostream* os) { *os << c.name; }

class SixelQuestions : public AskingTerminal, public ::testing::WithParamInterface<SixelQuestionCase> {};

TEST_P(SixelQuestions, AreAskedOnlyOfATerminalThatListsSixels) {
    set_pixels(800, 400);
    answer_with(GetParam().answers, {"\x1b[?1;0;256S", "\x1b[?2;0;1000;800S", "\x1b[?63;4c"});
    TerminalPlatform platform(options());
    platform.open();
    platform.present(graphics_frame());
    const std::string all = written();
    EXPECT_EQ(all.find(terminal::sixel_questions) != std::string::npos, GetParam().sixel_questions);
    EXPECT_NE(all.find(GetParam().expected), std::string::npos);
    // Asked once.
    const std::size_t first = all.find(terminal::sixel_questions);
    if (first != std::string::npos) {
        EXPECT_EQ(all.find(terminal::sixel_questions, first + 1), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SixelQuestions,
    ::testing::ValuesIn(std::vector<SixelQuestionCase>{
        {"kitty", {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c"}, false, "\x1b_Ga=T"},
        {"vt220_without_sixels", {"\x1b[?62;1;2;6;9;15;22c"}, false, "\xe2\x96\x80"},
        {"vt340_with_sixels", {"\x1b[?63;1;2;4;6;9;15;22c"}, true, "\x1bP"},
        {"kitty_and_sixels", {"\x1b_Gi=31;OK\x1b\\", "\x1b[?62;4c"}, true, "\x1b_Ga=T"},
    }),
    [](const ::testing::TestParamInfo<SixelQuestionCase>& info) { return std::string(info.param.name); });

// --graphics=kitty or sixel on a terminal whose answers say it cannot show
// them: one warning, before the alternate screen, with the terminal in its
// own modes so that it reads as any message.
struct WarningCase {
    const char* name;
    terminal::GraphicsChoice graphics;
    bool in_tmux;
    std::vector<std::string> answers;
    std::string warning;  // empty: none
};
void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class ForcedGraphics : public AskingTerminal, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(ForcedGraphics, WarnOnceBeforeTheShowWhenTheTerminalSaysItCannot) {
    const WarningCase& c = GetParam();
    if (c.in_tmux) setenv("TMUX", "/tmp/tmux-0/default,1,0", 1);
    answer_with(c.answers);
    const termios before = modes();
    std::vector<std::string> warnings;
    std::string written_before_warning;
    bool modes_were_given_back = false;
    TerminalOptions o = options();
    o.graphics = c.graphics;
    o.warn = [&](const std::string& warning) {
        warnings.push_back(warning);
        written_before_warning = written();
        modes_were_given_back = same_modes(modes(), before);
    };
    TerminalPlatform platform(o);
    platform.open();
    const std::string after = written();
    EXPECT_NE(after.find(tty::codes::alternate_screen_on), std::string::npos);
    if (c.warning.empty()) {
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        return;
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings.front(), c.warning);
    // Asked on the alternate screen, told on the terminal's own.
    EXPECT_TRUE(written_before_warning.starts_with(std::string(tty::codes::alternate_screen_on) +
                                                   std::string(terminal::first_questions)))
        << written_before_warning;
    EXPECT_TRUE(written_before_warning.ends_with(tty::codes::alternate_screen_off)) << "the questions, and nothing after";
    EXPECT_TRUE(modes_were_given_back);
}

const std::string no_kitty_warning =
    "--graphics=kitty: the terminal answers that it has no kitty graphics, so the map and the screenshot page are "
    "drawn in text cells";
const std::string no_sixel_warning =
    "--graphics=sixel: the terminal answers that it has no sixels, so the map and the screenshot page are drawn in "
    "text cells";
const std::string no_sixel_in_tmux_warning =
    "--graphics=sixel: tmux, which the show runs in, passes no pictures on (\"set -g allow-passthrough on\" in "
    "~/.tmux.conf lets it), so the map and the screenshot page are drawn in text cells";

INSTANTIATE_TEST_SUITE_P(
    Cases, ForcedGraphics,
    ::testing::ValuesIn(std::vector<WarningCase>{
        // The kitty query follows the first round's DA1; a second DA1 ends its round.
        {"kitty_on_a_vt220", terminal::GraphicsChoice::kitty, false, {"\x1b[?62;22c\x1b[?62;22c"}, no_kitty_warning},
        {"kitty_on_kitty", terminal::GraphicsChoice::kitty, false, {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c"}, ""},
        // The colours follow the first round's DA1; a second DA1 ends their round.
        {"sixel_on_kitty", terminal::GraphicsChoice::sixel, false, {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c\x1b[?62;c"},
         no_sixel_warning},
        {"sixel_on_a_vt340", terminal::GraphicsChoice::sixel, false, {"\x1b[?63;4;22c", "\x1b[?63;4c"}, ""},
        {"sixel_in_tmux", terminal::GraphicsChoice::sixel, true, {"\x1b[?1;2c"}, no_sixel_in_tmux_warning},
        {"silent_terminal", terminal::GraphicsChoice::sixel, false, {}, ""},
    }),
    [](const ::testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });

// What the kernel says of a thread of this process: the system call it is
// blocked in (-1 while it runs), and whether a signal waits for it.
long system_call_of(pid_t thread) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    return in >> number ? number : -1;
}

bool signal_waits_for(pid_t thread, int signal_number) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("SigPnd:")) continue;
        return ((std::stoull(line.substr(7), nullptr, 16) >> (signal_number - 1)) & 1u) != 0;
    }
    return false;
}

// The thread `waiting` is sent a SIGWINCH while it waits for the terminal's
// answers (blocked in ppoll), and the answers come only once the signal has
// cut that wait short: the wait must go on for them.
class AnswersAfterASignal : public AskingTerminal {
protected:
    void interrupt_then_answer(std::vector<std::string> pieces) {
        const pid_t waiting = ::gettid();
        before_answering = [waiting] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            long call = -1;
            while ((call = system_call_of(waiting)) != SYS_ppoll && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_EQ(call, SYS_ppoll) << "the show never waited for the answers";
            ASSERT_EQ(::tgkill(::getpid(), waiting, SIGWINCH), 0);
            // Taken off the pending ones when it is delivered, which ends
            // the ppoll (EINTR) before its handler runs.
            while (signal_waits_for(waiting, SIGWINCH) && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_FALSE(signal_waits_for(waiting, SIGWINCH)) << "the signal was never delivered";
        };
        answer_with(std::move(pieces));
    }

    // Time enough for any load: the answers end the wait.
    [[nodiscard]] TerminalOptions options() const {
        TerminalOptions o = AskingTerminal::options();
        o.query_timeout_ms = 30'000;
        return o;
    }
};

TEST_F(AnswersAfterASignal, StillChooseTheFirstPicture) {
    set_pixels(800, 400);
    // The kitty query follows the first round's DA1; a second DA1 ends its round.
    interrupt_then_answer({"\x1b_Gi=31;OK\x1b\\\x1b[?62c\x1b[?62c"});
    TerminalPlatform platform(options());
    platform.open();
    platform.present(graphics_frame());
    const std::string drawn = written();
    EXPECT_NE(drawn.find("\x1b_Ga=T"), std::string::npos) << "no kitty picture";
    EXPECT_EQ(drawn.find("\xe2\x96\x80"), std::string::npos) << "half blocks";
}

TEST_F(AnswersAfterASignal, StillWarnOfAForcedChoiceTheyRuleOut) {
    std::vector<std::string> warnings;
    TerminalOptions o = options();
    o.graphics = terminal::GraphicsChoice::kitty;
    o.warn = [&](const std::string& warning) { warnings.push_back(warning); };
    // The kitty query follows the first round's DA1; a second DA1 ends its round.
    interrupt_then_answer({"\x1b[?62;22c\x1b[?62;22c"});
    TerminalPlatform platform(o);
    platform.open();
    EXPECT_EQ(warnings, std::vector<std::string>{no_kitty_warning});
}

// Inside tmux without its passthrough: tmux is asked what it is, the terminal
// outside it through the passthrough, which answers nothing; no string tmux
// could show is sent bare, and the graphics pages are text cells.
TEST_F(AskingTerminal, InsideTmuxWithoutPassthroughTextCellsAndNoStringAsked) {
    setenv("TMUX", "/tmp/tmux-0/default,1,0", 1);
    answer_with({"\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c"});
    TerminalPlatform platform(options());
    platform.open();
    platform.present(graphics_frame());
    const std::string all = written();
    EXPECT_NE(all.find(terminal::tmux_passthrough(terminal::first_questions)), std::string::npos);
    EXPECT_EQ(all.find("\x1b_G"), std::string::npos) << "a kitty string sent";
    EXPECT_NE(all.find("\xe2\x96\x80"), std::string::npos) << "no text cells";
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
    TerminalOptions o;  // the device: /dev/tty
    // Named here, so that the test does not depend on the environment it runs in.
    o.term = "xterm";
    o.codeset = "UTF-8";
    TerminalPlatform platform(o);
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

TEST_F(PseudoTerminal, ATerminalThatHangsUpIsALostDisplay) {
    // The child runs the test afresh, with a pseudo-terminal of its own: the
    // terminal hangs up by its master side closing, or by SIGHUP. Either way
    // the show's wait ends with DisplayLost, and a SIGHUP after it (the
    // shell's, that lost the terminal too) ends nothing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        bool close_master;
    };
    for (const Case c : {Case{"the master side closed", true}, Case{"SIGHUP", false}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                TerminalPlatform platform(options());
                platform.open();
                if (c.close_master) {
                    ::close(master);
                    ::close(slave);
                } else {
                    ::kill(::getpid(), SIGHUP);
                }
                KeyQueue keys;
                try {
                    platform.pump(keys, wait_forever_ms);
                } catch (const DisplayLost& e) {
                    ::raise(SIGHUP);
                    std::_Exit(std::string(e.what()).ends_with("hung up") ? 42 : 43);
                }
                std::_Exit(44);
            },
            ::testing::ExitedWithCode(42), "");
    }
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
            host::write_all(STDOUT_FILENO, "\r\nFile not found in module TORVELD  at address 1234:0042\r\n");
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
    // Nothing was being written: nothing to cancel, no update to end.
    EXPECT_EQ(written.find("\x1b[?2026l"), std::string::npos) << testing::PrintToString(written);
}

// Keys typed ahead of the show and never read are discarded when the
// terminal is given back, on every way out: the shell never runs them.
struct TypedAheadCase {
    const char* name;
    bool by_signal;
};
void PrintTo(const TypedAheadCase& c, std::ostream* os) { *os << c.name; }

class TypedAhead : public PseudoTerminal, public ::testing::WithParamInterface<TypedAheadCase> {};

TEST_P(TypedAhead, IsDiscardedWhenTheTerminalIsGivenBack) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const termios before = modes();
    const auto show = [this] {
        TerminalPlatform platform(options());
        platform.open();
        type("touch /tmp/leaked\ntouch /tmp/leaked\n");
        // The bytes are in the terminal's input before it is given back.
        for (int unread = 0; unread == 0;) ioctl(slave, FIONREAD, &unread);
        if (GetParam().by_signal) raise(SIGTERM);
        platform.close();
    };
    if (GetParam().by_signal) {
        EXPECT_EXIT(show(), ::testing::KilledBySignal(SIGTERM), "");
    } else {
        show();
    }
    EXPECT_TRUE(same_modes(modes(), before));
    int unread = -1;
    ASSERT_EQ(ioctl(slave, FIONREAD, &unread), 0);
    EXPECT_EQ(unread, 0) << "typed-ahead bytes left for the shell";
}

INSTANTIATE_TEST_SUITE_P(WaysOut, TypedAhead,
                         ::testing::ValuesIn(std::vector<TypedAheadCase>{{"close", false}, {"sigterm", true}}),
                         [](const ::testing::TestParamInfo<TypedAheadCase>& info) { return std::string(info.param.name); });

// A graphics frame whose every cell differs from its neighbours, so that the
// terminal gets a colour change with every cell: far more than a
// pseudo-terminal holds unread.
Frame busy_graphics_frame() {
    Frame f = graphics_frame();
    for (std::size_t i = 0; i < f.pixels.size(); ++i) {
        const std::size_t x = i % 640;
        const std::size_t y = i / 640;
        f.pixels[i] = static_cast<std::uint8_t>((x + 3 * y) % 16);
    }
    return f;
}

TEST_F(PseudoTerminal, ASignalThatCutsAWriteShortEndsWhatTheWriteBegan) {
    // A terminal whose other side reads nothing fills up, and a large frame
    // stays part-written while the show waits: SIGTERM then comes in the
    // middle of an update, maybe of a control sequence.
    TearDown();
    open_pty(300, 100);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TerminalOptions o = options();
        o.colour_depth = terminal::ColourDepth::true_colour;
        TerminalPlatform platform(o);
        platform.open();
        platform.present(busy_graphics_frame());
        KeyQueue keys;
        platform.pump(keys, wait_forever_ms);
        _exit(0);
    }
    // Until the terminal holds the most it takes: the rest of the frame waits.
    // The opening steps' few bytes alone are no full terminal: on a busy
    // machine they may stand still while the child still makes the frame.
    constexpr int more_than_the_opening = 1024;
    int unread = 0;
    int status = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int last = -1; unread != last || unread <= more_than_the_opening;
         std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
        ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the terminal never filled up";
        ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the child ended before the signal";
        last = unread;
        ASSERT_EQ(ioctl(master, FIONREAD, &unread), 0);
    }
    kill(child, SIGTERM);
    std::string written;
    while (waitpid(child, &status, WNOHANG) == 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), give_up + std::chrono::seconds(10)) << "the child did not end";
        written += output();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    written += output();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    // CAN ends a sequence the write cut, and the update it began is ended.
    EXPECT_TRUE(written.ends_with("\x18\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l"))
        << testing::PrintToString(written.substr(written.size() - std::min<std::size_t>(written.size(), 80)));
}

// A text frame with a word at its top left.
Frame text_frame_saying(std::string_view word) {
    Frame f = text_frame();
    for (std::size_t i = 0; i < word.size(); ++i) f.cells[i] = {static_cast<std::uint8_t>(word[i]), 15, 1};
    return f;
}

TEST_F(PseudoTerminal, ATerminalThatStopsReadingNeverHoldsUpTheShow) {
    // Nothing reads the terminal: a large frame fills it, and the show goes
    // on meanwhile. Were a write to wait for the terminal, the show would
    // stand still in it until the terminal reads again.
    TearDown();
    open_pty(300, 100);
    TerminalOptions o = options();
    o.colour_depth = terminal::ColourDepth::true_colour;
    TerminalPlatform platform(o);
    platform.open();
    KeyQueue keys;
    std::atomic<bool> went_on = false;
    std::thread show([&] {
        platform.present(busy_graphics_frame());
        platform.present(text_frame_saying("BETWEEN"));
        platform.present(text_frame_saying("NEWEST"));
        type("k");
        platform.pump(keys, 2000);  // the key ends the wait
        went_on = true;
    });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!went_on && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int unread = 0;
    ioctl(master, FIONREAD, &unread);
    const bool held_up = !went_on;
    // Whatever happened, the terminal now reads, so that the show can end.
    std::string written;
    for (const auto drain_until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !went_on && std::chrono::steady_clock::now() < drain_until;) {
        written += output();
    }
    show.join();
    ASSERT_FALSE(held_up) << "the show waited for a terminal that does not read (" << unread << " bytes unread)";
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.pop(), (KeyPress{'k', 0}));
    // Now the terminal reads: what it had not taken is written as it takes
    // it, and then only the newest frame; the one between is never sent.
    const auto catch_up_by = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (written.find("NEWEST") == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), catch_up_by)
            << "the newest frame never came; the end of what came: "
            << testing::PrintToString(written.substr(written.size() - std::min<std::size_t>(written.size(), 200)));
        platform.pump(keys, 10);
        written += output();
    }
    EXPECT_EQ(written.find("BETWEEN"), std::string::npos) << "a frame the newest replaced was sent";
    platform.close();
    EXPECT_TRUE(output().ends_with("\x1b[?1049l"));
}

// A terminal whose size record says 0 x 0 (a serial console) is asked its
// size; COLUMNS and LINES tell it where the terminal does not answer; it is
// refused only when nothing tells.
struct SizelessCase {
    const char* name;
    std::vector<std::string> answers;  // once the size questions have come
    const char* columns;               // COLUMNS and LINES, null: unset
    const char* lines;
    const char* refusal;  // empty: the show opens
};
void PrintTo(const SizelessCase& c, std::ostream* os) { *os << c.name; }

class SizelessTerminal : public AskingTerminal, public ::testing::WithParamInterface<SizelessCase> {
protected:
    void TearDown() override {
        unsetenv("COLUMNS");
        unsetenv("LINES");
        AskingTerminal::TearDown();
    }
};

TEST_P(SizelessTerminal, IsAskedItsSize) {
    const SizelessCase& c = GetParam();
    PseudoTerminal::TearDown();
    open_pty(0, 0);
    const termios before = modes();
    for (const auto& [name, value] : {std::pair{"COLUMNS", c.columns}, std::pair{"LINES", c.lines}}) {
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }
    answer_with(c.answers, {}, "\x1b[6n");
    TerminalPlatform platform(PseudoTerminal::options());
    std::string refusal;
    try {
        platform.open();
    } catch (const PlatformError& e) {
        refusal = e.what();
    }
    std::string seen = written();
    EXPECT_NE(seen.find(terminal::size_questions), std::string::npos) << "the size was not asked";
    if (*c.refusal == '\0') {
        EXPECT_EQ(refusal, "");
        platform.present(text_frame_saying("SIZED"));
        EXPECT_NE(written().find("SIZED"), std::string::npos);
        platform.close();
    } else {
        EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    }
    EXPECT_TRUE(same_modes(modes(), before));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SizelessTerminal,
    ::testing::ValuesIn(std::vector<SizelessCase>{
        {"text_area_answer", {"\x1b[8;25;80t"}, nullptr, nullptr, ""},
        {"cursor_position_answer", {"\x1b[30;100R"}, nullptr, nullptr, ""},
        {"answer_before_columns_and_lines", {"\x1b[8;20;60t"}, "132", "43", "the terminal is 60 x 20"},
        {"answer_too_small", {"\x1b[24;79R"}, nullptr, nullptr, "the terminal is 79 x 24"},
        {"columns_and_lines_without_answer", {}, "132", "43", ""},
        {"columns_and_lines_too_small", {}, "70", "24", "the terminal is 70 x 24"},
        {"nothing_tells", {}, nullptr, nullptr, "cannot tell the size of the terminal"},
        {"columns_without_lines", {}, "80", nullptr, "cannot tell the size of the terminal"},
    }),
    [](const ::testing::TestParamInfo<SizelessCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torveld::platform

namespace torveld::platform {
namespace {

class BlinkingTerminal : public PseudoTerminal {};

// The show blinks the notice page's words itself, on the blink clock: each
// turn redraws the blinking cells alone, as blanks and then as themselves,
// and asks the terminal for no blink of its own (SGR 5).
TEST_F(BlinkingTerminal, EachTurnRedrawsOnlyTheBlinkingCells) {
    TerminalPlatform platform(options());
    platform.open();
    Frame page = text_frame();
    const std::string word = "WAIT";
    for (std::size_t i = 0; i < word.size(); ++i) {
        page.cells[80 * 2 + 10 + i] = {static_cast<std::uint8_t>(word[i]), 16 + 14, 1};  // blinking yellow on blue
    }
    page.cells[0] = {'x', 7, 0};
    platform.present(page);
    const std::string first = output();
    ASSERT_NE(first.find(word), std::string::npos) << "the page starts with its words shown";
    EXPECT_EQ(first.find("\x1b[0;5;"), std::string::npos);
    const std::string style = terminal::style_sequence(
        {vga::default_palette(0)[14], vga::default_palette(0)[1], true, false}, terminal::ColourDepth::sixteen);
    const auto turn = [&](const std::string& shown) {
        return std::string(tty::codes::synchronized_begin) + "\x1b[3;11H" + style + shown +
               std::string(tty::codes::synchronized_end);
    };
    // Two turns, waited for by what the terminal is sent (at most 2 s).
    std::string sent;
    KeyQueue keys;
    for (int i = 0; i < 40 && sent.size() < turn("    ").size() + turn(word).size(); ++i) {
        platform.pump(keys, 50);
        sent += output();
    }
    EXPECT_EQ(sent, turn("    ") + turn(word)) << "bytes per turn: " << turn("    ").size();
    EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace torveld::platform

namespace torveld::platform {
namespace {

// COLORTERM unset, and neither tmux nor screen named (they are asked nothing).
class ColoursAsked : public PseudoTerminal {
protected:
    void SetUp() override {
        PseudoTerminal::SetUp();
        for (const char* name : unset_names) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
        }
        PseudoTerminal::TearDown();
    }
    static constexpr const char* unset_names[] = {"COLORTERM", "TMUX", "STY"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// TERM=xterm and no COLORTERM: the show asks, and a terminal that keeps the
// direct colour it was given gets 24-bit colours from then on, the page
// drawn again whole; the notice page's blue is then exactly the PC's.
TEST_F(ColoursAsked, ADirectColourAnsweredGivesTwentyFourBits) {
    TerminalOptions o = options();
    o.colour_depth.reset();
    TerminalPlatform platform(o);
    platform.open();
    const std::string asked = output();
    EXPECT_NE(asked.find(terminal::colour_query), std::string::npos);
    EXPECT_NE(asked.find(terminal::cell_size_query), std::string::npos);
    Frame page = text_frame();
    page.cells[0] = {'X', 15, 1};
    platform.present(page);
    EXPECT_NE(output().find("\x1b[0;97;44mX"), std::string::npos) << "sixteen colours before the answer";
    type("\x1bP1$r0;48:2::1:2:3m\x1b\\");
    KeyQueue keys;
    std::string redrawn;
    for (int i = 0; i < 20 && redrawn.find("X") == std::string::npos; ++i) {
        platform.pump(keys, 50);
        redrawn += output();
    }
    EXPECT_NE(redrawn.find("\x1b[0;38;2;255;255;255;48;2;0;0;170mX"), std::string::npos) << redrawn;
    EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace torveld::platform
