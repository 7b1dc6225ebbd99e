// Raw mode on a terminal device.
#pragma once

#include <termios.h>

namespace torveld::tty {

// The modes `t` with raw mode set: every byte as it comes, nothing echoed, no
// signals or flow control from keys, no output processing, eight-bit
// characters. Reads return at once (VMIN and VTIME 0); waiting is left to
// poll(). Every other mode of `t` is kept.
termios raw_modes(termios t);

}  // namespace torveld::tty
