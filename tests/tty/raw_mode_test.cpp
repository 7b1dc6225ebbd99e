// Raw mode: what it turns off, what it sets, and what it leaves alone.
#include <gtest/gtest.h>

#include <termios.h>

#include "tty/raw_mode.h"

namespace torveld::tty {
namespace {

// The modes of a terminal as a shell leaves it: cooked, echoing, signals
// from keys, CR to NL, output processed, seven-bit parity.
termios cooked() {
    termios t{};
    t.c_iflag = BRKINT | ICRNL | IXON | IXOFF | ISTRIP | IUTF8;
    t.c_oflag = OPOST | ONLCR;
    t.c_lflag = ECHO | ECHOE | ECHONL | ICANON | ISIG | IEXTEN;
    t.c_cflag = CS7 | PARENB | CREAD | HUPCL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 5;
    t.c_cc[VINTR] = 3;
    return t;
}

TEST(RawMode, TurnsOffEveryKindOfProcessingAndReadsReturnAtOnce) {
    const termios raw = raw_modes(cooked());
    EXPECT_EQ(raw.c_iflag & (BRKINT | ICRNL | IXON | IXOFF | ISTRIP), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_cflag & (CSIZE | PARENB), static_cast<tcflag_t>(CS8));
    EXPECT_EQ(raw.c_cc[VMIN], 0);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
}

TEST(RawMode, KeepsWhatItDoesNotNeedToChange) {
    const termios raw = raw_modes(cooked());
    EXPECT_EQ(raw.c_iflag & IUTF8, static_cast<tcflag_t>(IUTF8));
    EXPECT_EQ(raw.c_oflag & ONLCR, static_cast<tcflag_t>(ONLCR));
    EXPECT_EQ(raw.c_lflag & ECHOE, static_cast<tcflag_t>(ECHOE));
    EXPECT_EQ(raw.c_cflag & (CREAD | HUPCL), static_cast<tcflag_t>(CREAD | HUPCL));
    EXPECT_EQ(raw.c_cc[VINTR], 3);
}

}  // namespace
}  // namespace torveld::tty
