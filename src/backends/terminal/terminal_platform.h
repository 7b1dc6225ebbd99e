// The terminal back end: shows the pages on the controlling terminal and
// reads the keys from it, so standard output may go to a file while the show
// still displays.
//
// While the show runs the terminal is in raw mode (no echo, no line editing,
// no signals from keys: Ctrl+C is the key 3), on its alternate screen, with
// the cursor hidden. Every path out gives it back as it was: close(), the
// destructor, SIGTERM, SIGHUP and SIGQUIT (after which the process dies by
// that signal), a crash (likewise) and a terminal that goes away (the process
// dies by SIGHUP).
//
// At start the terminal is asked what it can show (capabilities.h): the
// graphics modes are then real pixels with the kitty graphics protocol or as
// sixels where it can, half blocks elsewhere, inside tmux or screen and on
// the Linux console. The show starts at once, and the answers are taken while
// the notice page (text) waits; the first graphics frame waits for what is
// left of them. Answers that come later still (a loaded machine, a slow
// line) are taken when they come: the pictures are then chosen again and
// the screen drawn again, as the answers on time would have drawn it. A kind
// chosen on the command line waits for them at start instead, to warn
// before the show when the terminal says it cannot show it.
// The answers never reach the show as keys; keys typed meanwhile still count.
//
// The terminal must have at least 80 columns and 24 rows and be able to place
// the cursor (not TERM=dumb); open() refuses any other before anything is
// written to it. Text goes out in the locale's character set, keys come in
// in it (terminal_charset.h); the Linux console gets its eight background
// colours (eight_backgrounds.h). Resizing redraws the whole screen; a terminal resized below
// that shows a short note until it grows again, and the show goes on.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "backends/terminal/capabilities.h"
#include "backends/terminal/sgr_colour.h"
#include "backends/terminal/sixel_image.h"

namespace torveld::platform {

struct TerminalOptions {
    // The terminal device: the controlling terminal unless a test gives a
    // pseudo-terminal of its own.
    std::string device = "/dev/tty";
    // Why the show is in the terminal and not in a window, when it was left
    // to choose: said too when there is no terminal either.
    std::string no_window_reason;
    // How long an Escape byte waits for the rest of a key's sequence before
    // it counts as the Escape key.
    int escape_delay_ms = 25;
    // The colours to use; unset: from COLORTERM and TERM.
    std::optional<terminal::ColourDepth> colour_depth;
    // How the graphics modes are shown: real pixels (kitty graphics or
    // sixels) where the terminal draws them, else half blocks.
    terminal::GraphicsChoice graphics = terminal::GraphicsChoice::automatic;
    // How long open() waits at most for the terminal to answer its questions.
    int query_timeout_ms = terminal::query_timeout_ms;
    // The terminal type; unset: TERM. A type without cursor addressing
    // (terminal_kind.h) is refused.
    std::optional<std::string> term;
    // The character set the terminal reads and writes; unset: the locale's
    // (terminal_charset.h).
    std::optional<std::string> codeset;
    // Called at most once, in open() before the alternate screen and with the
    // terminal in its own modes, with a warning for the user: the graphics
    // kind chosen is one the terminal's answers say it cannot show. Unset:
    // no warning.
    std::function<void(const std::string&)> warn;
    // Where the sixel encoder's memory comes from: std::malloc unless a test gives a
    // stand-in that fails (sixel_image.h).
    terminal::SixelAllocate sixel_allocate = nullptr;
};

class TerminalPlatform : public Platform {
public:
    explicit TerminalPlatform(TerminalOptions options = {});
    ~TerminalPlatform() override;
    TerminalPlatform(const TerminalPlatform&) = delete;
    TerminalPlatform& operator=(const TerminalPlatform&) = delete;

    void open() override;
    void present(const Frame& frame) override;
    void pump(KeyQueue& keys, int timeout_ms) override;
    // Waits to the nanosecond.
    void pump_us(KeyQueue& keys, std::int64_t timeout_us) override;
    TimeOfDay time_of_day() override;
    [[nodiscard]] bool standard_input_is_console() const override;
    [[nodiscard]] bool standard_output_is_console() const override;
    void close() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace torveld::platform
