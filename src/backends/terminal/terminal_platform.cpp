#include "backends/terminal/terminal_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ctime>
#include <vector>

#include "host/local_clock.h"
#include "host/retry_interrupted.h"
#include "host/write_all.h"
#include "pc/charset/cp437.h"
#include "pc/vga/blink_clock.h"
#include "pc/vga/rasterise.h"
#include "platform/open_or_give_back.h"
#include "platform/platform_error.h"
#include "backends/terminal/colour_answers.h"
#include "backends/terminal/compose.h"
#include "backends/terminal/eight_backgrounds.h"
#include "backends/terminal/grid_charset.h"
#include "backends/terminal/grid_writer.h"
#include "backends/terminal/kitty_picture.h"
#include "backends/terminal/picture_protocol.h"
#include "backends/terminal/picture_screen.h"
#include "backends/terminal/pump_wait.h"
#include "backends/terminal/terminal_kind.h"
#include "backends/terminal/terminal_size.h"
#include "tty/timed_key_parser.h"
#include "tty/raw_mode.h"
#include "tty/signal_guard.h"
#include "tty/terminal_charset.h"
#include "tty/terminal_codes.h"

namespace torveld::platform {

namespace {

using Clock = std::chrono::steady_clock;

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// The device number of the terminal behind fd, or nullopt when fd is not a
// terminal. /dev/tty is a node of its own that stands for the controlling
// terminal; TIOCGDEV names the terminal behind it.
std::optional<dev_t> terminal_device(int fd) {
    if (!isatty(fd)) return std::nullopt;
    unsigned int device = 0;
    if (ioctl(fd, TIOCGDEV, &device) == 0) return static_cast<dev_t>(device);
    struct stat s {};
    if (fstat(fd, &s) != 0 || !S_ISCHR(s.st_mode)) return std::nullopt;
    return s.st_rdev;
}

// Whether fd is the same terminal as the one shown on.
bool is_same_terminal(int fd, dev_t terminal) {
    const std::optional<dev_t> device = terminal_device(fd);
    return device && *device == terminal;
}

std::string size_text(int columns, int rows) { return std::to_string(columns) + " x " + std::to_string(rows); }

timespec to_timespec(Clock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

struct TerminalPlatform::Impl {
    explicit Impl(TerminalOptions o) : options(std::move(o)) {}

    TerminalOptions options;
    int fd = -1;
    termios saved_modes{};
    termios show_modes{};
    bool taken = false;
    bool input_is_console = false;
    bool output_is_console = false;
    int columns = 0;
    int rows = 0;
    tty::SignalGuard signals;
    // Before the writer, which keeps glyphs that point into it.
    std::optional<tty::TerminalCharset> charset;
    bool eight_backgrounds = false;
    std::optional<terminal::GridWriter> writer;
    tty::TimedKeyParser parser;
    std::optional<Frame> last_frame;
    terminal::TerminalCapabilities capabilities;
    // Set when the graphics modes are shown as pictures.
    std::optional<terminal::PictureScreen> pictures;
    // Keys typed while the terminal's answers were awaited.
    std::vector<KeyPress> early_keys;
    // Until when a late answer to the query is still waited for in held
    // bytes; unset when no query was sent.
    std::optional<Clock::time_point> answers_owed_until;
    // Until when the answers are awaited where they are needed; unset once
    // they have been awaited, or when no query was sent.
    std::optional<Clock::time_point> answers_due_by;
    // Inside tmux or screen, or on the Linux console: no pictures by default.
    bool text_only = false;
    bool pictures_chosen = false;
    // The pictures were chosen before every answer was in (they came after
    // the query's time): they are chosen again once the answers are in, so
    // that answers that come late give the pictures they give on time.
    bool chosen_before_answers = false;
    // The terminal told no cell size when the pictures were chosen: a
    // protocol asked for takes the common 8 x 16 (terminal_pixels()).
    bool cell_assumed = false;
    // The colours from COLORTERM and TERM, and what the terminal said of its
    // own: the writer takes the depth the two give (colour_answers.h).
    terminal::ColourDepth environment_depth = terminal::ColourDepth::sixteen;
    terminal::ColourAnswers colour_answers;
    // The blink: its clock starts at open(); the phase last drawn, and
    // whether the frame shown has blinking characters at all.
    Clock::time_point opened_at{};
    bool shown_blink_visible = true;
    bool frame_blinks = false;
    // What the terminal has not taken yet of what was sent: written as it
    // takes it, never waited for (the descriptor is O_NONBLOCK).
    std::string unsent;
    std::size_t unsent_from = 0;
    // A frame came while output was under way: the newest is drawn once the
    // terminal has taken the rest, and the ones between are never sent.
    bool redraw_owed = false;
    // The size came from the terminal's answer or from COLUMNS and LINES,
    // not from the kernel's record, which says 0 x 0 (a serial console).
    bool size_told_otherwise = false;

    // Reads the size; false when the terminal cannot tell it.
    bool read_size(int& c, int& r) const {
        winsize ws{};
        if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
        c = ws.ws_col;
        r = ws.ws_row;
        return true;
    }

    // The text area in pixels (picture.h's terminal_pixels), from the
    // terminal's size record and its answers.
    [[nodiscard]] terminal::TerminalPixels terminal_pixels() const {
        winsize ws{};
        scaling::Size window;
        if (columns > 0 && rows > 0 && ioctl(fd, TIOCGWINSZ, &ws) == 0) window = {ws.ws_xpixel, ws.ws_ypixel};
        terminal::TerminalPixels pixels = terminal::terminal_pixels(columns, rows, window, capabilities);
        if (cell_assumed && pixels.cell.width_px <= 0) pixels.cell = {8, 16};
        return pixels;
    }

    // Asks the terminal what it can show. The answers come while the show
    // goes on (the notice page is text and needs none of them); they are
    // awaited only where they are needed, at most query_timeout_ms after the
    // question.
    void ask_capabilities(const terminal::TerminalHints& hints) {
        send(terminal::first_round(capabilities, hints));
        const Clock::time_point now = Clock::now();
        answers_owed_until = now + late_answer_window;
        answers_due_by = now + std::chrono::milliseconds(options.query_timeout_ms);
    }

    // Waits for the rest of the answers, until they are all in or their time
    // is up. Bytes are read but never flushed meanwhile, so an answer split
    // across reads is still read whole; keys typed meanwhile are kept.
    void await_answers() {
        while (answers_due_by && !capabilities.answered) {
            const Clock::time_point now = Clock::now();
            if (now >= *answers_due_by) break;
            pollfd p{fd, POLLIN, 0};
            const timespec wait = to_timespec(*answers_due_by - now);
            const int ready = ::ppoll(&p, 1, &wait, nullptr);
            if (ready < 0 && errno == EINTR) continue;  // waits again for the time now left
            if (ready <= 0) break;
            if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) terminal_gone();
            read_bytes(early_keys);
        }
        answers_due_by.reset();
        // Inside tmux with its passthrough off the terminal outside never
        // answers: nothing more is owed, and keys are read as at any time.
        if (capabilities.round == terminal::TerminalCapabilities::Round::outer_first) answers_owed_until.reset();
    }

    // Tells the user, on the terminal's own screen, when the kind of picture
    // asked for is one the terminal's answers rule out. The terminal is in
    // its own modes meanwhile, so that the message reads as any other on it.
    void warn_about_forced_choice() {
        if (!options.warn) return;
        const std::string warning = terminal::forced_choice_warning(options.graphics, capabilities);
        if (warning.empty()) return;
        send(tty::codes::alternate_screen_off);
        tcsetattr(fd, TCSADRAIN, &saved_modes);
        options.warn(warning);
        if (host::retry_interrupted([&] { return tcsetattr(fd, TCSADRAIN, &show_modes); }) != 0) {
            throw PlatformError(system_error("cannot put the terminal into raw mode"));
        }
    }

    // Picks how the graphics modes are shown, once, when the first graphics
    // frame comes: the answers are in by then, or awaited for the rest of
    // their time.
    void choose_pictures() {
        if (pictures_chosen) return;
        pictures_chosen = true;
        await_answers();
        chosen_before_answers = answers_owed_until.has_value() && !capabilities.answered;
        if (text_only) return;
        terminal::GraphicsChoice protocol = terminal::pick_protocol(options.graphics, capabilities);
        // A picture needs the cell's size: when the terminal tells none, the
        // automatic choice is text cells, and a chosen protocol takes the
        // common 8 x 16.
        if (terminal_pixels().cell.width_px <= 0) {
            if (options.graphics == terminal::GraphicsChoice::automatic) protocol = terminal::GraphicsChoice::blocks;
            cell_assumed = true;
        }
        std::unique_ptr<terminal::PictureProtocol> chosen =
            terminal::make_picture_protocol(protocol, options.sixel_allocate);
        if (!chosen) return;
        if (capabilities.passthrough) chosen = terminal::passed_through_tmux(std::move(chosen));
        pictures.emplace(std::move(chosen));
    }

    // Whether the last of the answers came after the pictures were chosen
    // without them: the picture shown (or the cells drawn in its place) is
    // taken off and the choice undone, so that the caller's next drawing
    // chooses again from every answer, as though they had all come in time.
    bool take_late_answers() {
        if (!chosen_before_answers || !capabilities.answered) return false;
        chosen_before_answers = false;
        hide_picture();
        pictures.reset();
        pictures_chosen = false;
        cell_assumed = false;
        writer->forget();
        return true;
    }

    // The graphics frame as a picture; false when none fits.
    bool show_picture(const Frame& frame) {
        try {
            const std::optional<std::string> bytes = pictures->show(frame, terminal_pixels(), *writer);
            if (!bytes) return false;
            send(*bytes);
            return true;
        } catch (const std::runtime_error&) {
            // A picture that cannot be encoded: half blocks from now on.
            send(pictures->hide(*writer));
            pictures.reset();
            return false;
        }
    }

    void hide_picture() {
        if (pictures) send(pictures->hide(*writer));
    }

    // Queues bytes for the terminal and writes what it takes now, without
    // waiting: a terminal that stops reading never holds up the show, whose
    // wait goes on writing the rest (pump_us).
    void send(std::string_view bytes) {
        if (bytes.empty()) return;
        drop_cut_output();
        unsent.append(bytes);
        tty::SignalGuard::writing(true);
        write_unsent();
    }

    [[nodiscard]] bool output_under_way() const { return unsent_from < unsent.size(); }

    // A stop's handler ended the output under way (its control sequence and
    // its update) when it gave the terminal back: the rest of it would be
    // garbage now. The screen is drawn whole again once taken back.
    void drop_cut_output() {
        if (!tty::SignalGuard::take_output_cut()) return;
        unsent.clear();
        unsent_from = 0;
    }

    // Writes what the terminal takes now of the output under way.
    void write_unsent() {
        while (output_under_way()) {
            const ssize_t n = ::write(fd, unsent.data() + unsent_from, unsent.size() - unsent_from);
            if (n > 0) {
                unsent_from += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            } else {
                terminal_gone();
            }
        }
        unsent.clear();
        unsent_from = 0;
        tty::SignalGuard::writing(false);
    }

    // Writes what the terminal takes, and once it has taken everything, the
    // newest frame that came meanwhile.
    void catch_up() {
        drop_cut_output();
        write_unsent();
        if (output_under_way() || !redraw_owed) return;
        redraw_owed = false;
        redraw();
    }

    // Draws the frame now, or once the terminal has taken what it was sent.
    void draw() {
        if (output_under_way()) {
            redraw_owed = true;
            return;
        }
        redraw_owed = false;
        redraw();
    }

    // After a stop the terminal may still be lent to the job that had it
    // meanwhile (the process went on in the background): its modes and the
    // alternate screen are taken again, and it is redrawn whole. In the
    // background, setting the modes stops the process (SIGTTOU) until it is
    // in the foreground again, as it stops any full-screen program.
    void take_back() {
        bool taken_back = false;
        while (tty::SignalGuard::lent()) {
            tty::SignalGuard::mark_taken_back();
            if (host::retry_interrupted([&] { return tcsetattr(fd, TCSADRAIN, &show_modes); }) != 0) terminal_gone();
            send(tty::codes::take_over);
            taken_back = true;
        }
        if (!taken_back) return;
        writer->forget();
        if (pictures) pictures->forget();
        draw();
    }

    // Sends what changed, in the colours and the characters this terminal has.
    void show(terminal::CellGrid grid) {
        if (eight_backgrounds && charset->has_blocks()) terminal::fit_to_eight_backgrounds(grid);
        terminal::encode_grid(*charset, grid);
        send(writer->update(grid));
    }

    void redraw() {
        take_answered_depth();
        take_late_answers();
        if (!terminal::terminal_fits(columns, rows)) {
            hide_picture();
            show(terminal::compose_too_small_note(columns, rows));
        } else if (last_frame) {
            if (!last_frame->is_text()) choose_pictures();
            if (pictures && !last_frame->is_text() && show_picture(*last_frame)) return;
            hide_picture();
            show(terminal::compose_screen(*last_frame, columns, rows, cell_drawing()));
        }
    }

    [[nodiscard]] std::uint64_t blink_clock_ms() const {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - opened_at).count());
    }

    // How the cells are drawn now: the blink's phase, the shapes the
    // terminal's characters have (the Linux console's fonts have no
    // quadrants), the cell's shape where the terminal told it (in its size
    // record or its answer).
    terminal::CellDrawing cell_drawing() {
        shown_blink_visible = !frame_blinks || vga::blink_visible(blink_clock_ms());
        terminal::CellDrawing drawing;
        drawing.blink_visible = shown_blink_visible;
        drawing.shapes = terminal::cell_shapes(*charset);
        if (eight_backgrounds && drawing.shapes == terminal::CellShapes::quadrants) {
            drawing.shapes = terminal::CellShapes::halves;
        }
        drawing.cell_px = terminal_pixels().cell;
        return drawing;
    }

    // When the blink turns next, for a screen that blinks.
    [[nodiscard]] std::optional<Clock::time_point> next_blink_turn() const {
        if (!frame_blinks) return std::nullopt;
        return Clock::now() + std::chrono::milliseconds(vga::ms_to_next_blink(blink_clock_ms()));
    }

    // Draws the other phase when the blink has turned: only the blinking
    // cells change, so only they are sent.
    void show_blink_turn() {
        if (frame_blinks && vga::blink_visible(blink_clock_ms()) != shown_blink_visible) draw();
    }

    void take_resize() {
        take_back();
        signals.drain_resize_pipe();
        int c = 0;
        int r = 0;
        if (read_size(c, r)) {
            columns = c;
            rows = r;
        } else if (!size_told_otherwise) {
            columns = rows = 0;
        }
        writer->forget();
        if (pictures) pictures->forget();
        draw();
    }

    // Whether the terminal may still owe its answers: the start of an answer
    // held then waits longer for its rest (timed_key_parser.h), so that no
    // answer is cut into key presses however slowly its bytes come, up to
    // answer_delay apart; a lone Escape waits the escape delay all the same.
    // A terminal that never answers is owed nothing after a while, so that
    // its Alt keys that begin like an answer (Alt+[, Alt+P) are not held a
    // second for the rest of the show.
    static constexpr auto late_answer_window = std::chrono::seconds(10);
    static constexpr auto answer_delay = std::chrono::milliseconds(1000);
    [[nodiscard]] bool answers_owed() const {
        return answers_owed_until && !capabilities.answered && Clock::now() < *answers_owed_until;
    }

    // Reads every byte waiting on the terminal into the parser: key presses
    // into decoded, the terminal's answers into answers.
    void feed_waiting_bytes(std::vector<KeyPress>& decoded, std::vector<std::string>& answers) {
        std::uint8_t bytes[256];
        for (;;) {
            const ssize_t n = host::retry_interrupted([&] { return ::read(fd, bytes, sizeof bytes); });
            if (n < 0 && errno == EAGAIN) break;
            if (n < 0) terminal_gone();
            if (n == 0) break;
            parser.feed(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(n)), Clock::now(), decoded,
                        &answers);
        }
    }

    // Reads every byte waiting on the terminal: key presses into decoded, the
    // terminal's answers into the capabilities.
    void read_bytes(std::vector<KeyPress>& decoded) {
        std::vector<std::string> answers;
        feed_waiting_bytes(decoded, answers);
        take_answers(answers);
    }

    // Takes the terminal's answers in, and asks at once what they call for.
    void take_answers(const std::vector<std::string>& answers) {
        for (const std::string& a : answers) {
            terminal::take_colour_answer(a, colour_answers);
            send(terminal::take_answer(a, capabilities));
        }
    }

    // Whether the terminal's answers change the colours: the writer then
    // takes the new depth, and the screen is drawn whole again by the caller.
    bool take_answered_depth() {
        if (options.colour_depth || !writer) return false;
        const terminal::ColourDepth depth = terminal::answered_colour_depth(environment_depth, colour_answers);
        if (depth == writer->depth()) return false;
        writer.emplace(depth);
        if (pictures) pictures->forget();
        return true;
    }

    // Reads every byte waiting on the terminal. Returns the number of key
    // presses put on the queue.
    int read_keys(KeyQueue& keys) {
        std::vector<KeyPress> decoded;
        decoded.swap(early_keys);
        read_bytes(decoded);
        if (parser.pending()) {
            std::vector<std::string> answers;
            parser.flush_if_due(Clock::now(), answers_owed(), decoded, &answers);
            take_answers(answers);
        }
        for (const KeyPress& k : decoded) keys.push(k);
        return static_cast<int>(decoded.size());
    }

    // The terminal is gone (hung up, or reads and writes fail): give back
    // what can still be given back, and end the show as on a lost display,
    // its recording finished. A SIGHUP that follows no longer ends anything.
    [[noreturn]] void terminal_gone() {
        give_back();
        tty::ignore_hangups();
        throw DisplayLost("the terminal " + options.device + " hung up");
    }

    // The steps of open(); a failure part-way leaves for give_back() what
    // they had got.
    void take_over() {
        if (!charset::cp437_available()) {
            throw PlatformError("cannot show code page 437: iconv has no CP437 to UTF-8 conversion");
        }
        // Written without waiting: a terminal that stops reading must not
        // hold up the show (send).
        fd = ::open(options.device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        // Without a window either, the message says that there is neither.
        const std::string neither = options.no_window_reason.empty()
                                        ? std::string()
                                        : "neither a window nor a terminal: " + options.no_window_reason + "; ";
        if (fd < 0) {
            throw PlatformError(neither + system_error("cannot open the terminal " + options.device) +
                                " (--display=headless runs without one)");
        }
        if (!isatty(fd)) throw PlatformError(neither + options.device + " is not a terminal");
        const char* term_variable = std::getenv("TERM");
        const std::string term = options.term.value_or(term_variable != nullptr ? term_variable : "");
        if (!terminal::can_address_cursor(term)) throw PlatformError(terminal::cursor_addressing_refusal(term));
        charset.emplace(
            options.codeset.value_or(tty::locale_codeset(tty::ctype_locale_name_from_environment())));
        const bool size_recorded = read_size(columns, rows);
        if (size_recorded) refuse_too_small();
        const std::optional<dev_t> terminal = terminal_device(fd);
        if (!terminal) throw PlatformError(system_error("cannot look at the terminal"));
        input_is_console = is_same_terminal(STDIN_FILENO, *terminal);
        output_is_console = is_same_terminal(STDOUT_FILENO, *terminal);
        if (tcgetattr(fd, &saved_modes) != 0) throw PlatformError(system_error("cannot read the terminal's modes"));
        show_modes = tty::raw_modes(saved_modes);
        signals.arm(fd, saved_modes, show_modes);
        // From the background this stops the program (SIGTTOU) until it is
        // brought to the foreground, as any full-screen program is stopped.
        if (host::retry_interrupted([&] { return tcsetattr(fd, TCSANOW, &show_modes); }) != 0) {
            throw PlatformError(system_error("cannot put the terminal into raw mode"));
        }
        taken = true;
        opened_at = Clock::now();
        if (!size_recorded) find_size();

        const char* colorterm = std::getenv("COLORTERM");
        environment_depth = terminal::detect_colour_depth(colorterm != nullptr ? colorterm : "", term);
        const terminal::ColourDepth depth = options.colour_depth.value_or(environment_depth);
        eight_backgrounds = depth == terminal::ColourDepth::linux_console;
        parser = tty::TimedKeyParser(charset->key_set(),
                                     {std::chrono::milliseconds(options.escape_delay_ms), answer_delay});
        writer.emplace(depth);
        // The Linux console draws no pixels, and is asked nothing.
        text_only = eight_backgrounds;
        const terminal::TerminalHints hints =
            terminal::terminal_hints(std::getenv("TMUX"), std::getenv("STY"), term.c_str(), options.graphics);
        if (text_only || !terminal::needs_query(options.graphics)) {
            send(tty::codes::take_over);
            // Text cells chosen: only the colours and the cell's size are
            // asked, and taken whenever they come (no Alt key waits longer
            // for them); of a multiplexer only the cell's size.
            if (!text_only && hints.multiplexer == terminal::Multiplexer::none) send(terminal::colour_query);
            if (!text_only) send(terminal::cell_size_query);
        } else if (options.graphics == terminal::GraphicsChoice::automatic) {
            // Asked on the alternate screen, which takes anything a terminal
            // might show of a question it does not know.
            send(tty::codes::take_over);
            ask_capabilities(hints);
        } else {
            // Whether a kind of picture asked for can be shown is known only
            // from the answers, and a warning goes on the terminal's own
            // screen; the questions are asked on the alternate one all the same.
            send(tty::codes::alternate_screen_on);
            ask_capabilities(hints);
            await_answers();
            warn_about_forced_choice();
            send(tty::codes::take_over);
        }
    }

    // The cursor at the start of a fresh line below every row the show drew:
    // where the terminal (GNU screen as Debian sets it up) keeps no
    // alternate screen, the shell's next line goes there, not into the show's
    // last frame. On an alternate screen it is undone as it is left. Made
    // without memory, as the rest of giving the terminal back.
    void write_below_everything() const {
        if (rows <= 0) return;
        char move[32];
        const int n = std::snprintf(move, sizeof move, "\x1b[%d;1H\r\n", rows);
        if (n > 0 && static_cast<std::size_t>(n) < sizeof move) host::write_all(fd, std::string_view(move, static_cast<std::size_t>(n)));
    }

    void refuse_too_small() const {
        if (terminal::terminal_fits(columns, rows)) return;
        throw PlatformError("the terminal is " + size_text(columns, rows) + "; the show needs at least " +
                            size_text(terminal::min_columns, terminal::min_rows) + " (columns x rows)");
    }

    // The size where the terminal's size record says 0 x 0 (terminal_size.h):
    // asked of the terminal, in raw mode so that the answers are not echoed,
    // waiting at most query_timeout_ms; else COLUMNS and LINES; else the
    // terminal is refused. Keys typed meanwhile are kept for the show.
    void find_size() {
        send(terminal::size_questions);
        const Clock::time_point due_by = Clock::now() + std::chrono::milliseconds(options.query_timeout_ms);
        std::optional<terminal::TextSize> size;
        for (Clock::time_point now = Clock::now(); !size && now < due_by; now = Clock::now()) {
            pollfd p{fd, static_cast<short>(POLLIN | (output_under_way() ? POLLOUT : 0)), 0};
            const timespec wait = to_timespec(due_by - now);
            const int ready = ::ppoll(&p, 1, &wait, nullptr);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) terminal_gone();
            write_unsent();
            size = read_size_answer();
        }
        if (!size) size = terminal::size_from_environment(std::getenv("COLUMNS"), std::getenv("LINES"));
        if (!size) {
            throw PlatformError("cannot tell the size of the terminal: it says 0 x 0 and answers no question of "
                                "its size (set COLUMNS and LINES)");
        }
        columns = size->columns;
        rows = size->rows;
        size_told_otherwise = true;
        refuse_too_small();
    }

    // Reads what the terminal sent; the first answer that tells a size.
    std::optional<terminal::TextSize> read_size_answer() {
        std::vector<std::string> answers;
        feed_waiting_bytes(early_keys, answers);
        for (const std::string& a : answers) {
            if (const auto size = terminal::size_from_answer(a)) return size;
        }
        return std::nullopt;
    }

    void give_back() {
        if (!taken) {
            // An opening that failed part-way: what it had got so far.
            signals.disarm();
            if (fd >= 0) ::close(fd);
            fd = -1;
            return;
        }
        const sigset_t previous_mask = tty::SignalGuard::block();
        tty::SignalGuard::terminal_given_back();
        taken = false;
        // A terminal lent for a stop was given back then; one that another
        // job has in the foreground is that job's.
        if (!tty::SignalGuard::lent() && tty::owns_terminal(fd)) {
            // What the terminal has not taken yet of a frame is dropped, and
            // what it leaves begun is ended; what is left is written waiting,
            // so that it reaches the terminal.
            drop_cut_output();
            const bool cut = output_under_way();
            unsent.clear();
            unsent_from = 0;
            tty::SignalGuard::writing(false);
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            // Errors are of no use here: a terminal that is gone cannot be restored.
            if (cut) host::write_all(fd, tty::codes::end_cut_write);
            if (pictures) host::write_all(fd, pictures->give_back());
            write_below_everything();
            host::write_all(fd, tty::codes::give_back);
            tcsetattr(fd, TCSADRAIN, &saved_modes);
            // Keys typed for the show and never read are not the shell's.
            tcflush(fd, TCIFLUSH);
        }
        signals.disarm();
        ::close(fd);
        fd = -1;
        tty::SignalGuard::restore_mask(previous_mask);
    }
};

TerminalPlatform::TerminalPlatform(TerminalOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

TerminalPlatform::~TerminalPlatform() { close(); }

void TerminalPlatform::open() {
    Impl& m = *impl_;
    if (m.taken) return;
    open_or_give_back("cannot use the terminal " + m.options.device, [&m] { m.take_over(); },
                      [&m] { m.give_back(); });
}

void TerminalPlatform::present(const Frame& frame) {
    Impl& m = *impl_;
    if (!m.taken) return;
    m.last_frame = frame;
    m.frame_blinks = vga::frame_blinks(frame);
    m.take_back();
    m.draw();
}

void TerminalPlatform::pump(KeyQueue& keys, int timeout_ms) {
    pump_us(keys, timeout_ms < 0 ? wait_forever_us : std::int64_t{timeout_ms} * 1000);
}

void TerminalPlatform::pump_us(KeyQueue& keys, std::int64_t timeout_us) {
    Impl& m = *impl_;
    if (!m.taken) return;
    const bool forever = timeout_us < 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::microseconds(forever ? 0 : timeout_us);
    for (;;) {
        m.take_back();
        m.catch_up();
        m.show_blink_turn();
        const int read = m.read_keys(keys);
        const bool new_depth = m.take_answered_depth();
        if (m.take_late_answers() || new_depth) m.draw();
        if (read > 0) return;

        // Wait for the deadline, or for the rest of a held sequence. The last
        // pass (and the only one without a timeout) still looks for a resize.
        // The wait is timed to the nanosecond (ppoll), so that it ends on the
        // deadline, not up to a millisecond after it.
        const Clock::time_point now = Clock::now();
        const bool last_pass = timeout_us == 0 || (!forever && now >= deadline);
        std::optional<Clock::duration> wait = Clock::duration::zero();  // nullopt: no limit
        if (!last_pass) {
            std::optional<Clock::duration> held;
            if (const std::optional<Clock::time_point> due = m.parser.flush_due(m.answers_owed())) held = *due - now;
            wait = terminal::pump_pass_wait(forever ? std::nullopt : std::optional(deadline - now), held);
            // Blinking goes on while the show waits.
            if (const std::optional<Clock::time_point> turn = m.next_blink_turn()) {
                const Clock::duration until_turn = std::max(Clock::duration::zero(), *turn - now);
                wait = wait ? std::min(*wait, until_turn) : until_turn;
            }
        }

        // Output under way is written as the terminal takes it.
        const auto events = static_cast<short>(POLLIN | (m.output_under_way() ? POLLOUT : 0));
        pollfd fds[2] = {{m.fd, events, 0}, {m.signals.resize_fd(), POLLIN, 0}};
        const timespec wait_time = to_timespec(wait.value_or(Clock::duration::zero()));
        if (::ppoll(fds, 2, wait ? &wait_time : nullptr, nullptr) < 0) {
            if (errno == EINTR) continue;  // the pass again: keys read, the wait worked out anew
            m.terminal_gone();
        }
        if (tty::SignalGuard::hung_up()) m.terminal_gone();
        if ((fds[1].revents & POLLIN) != 0) {
            m.take_resize();
            return;
        }
        // A hang-up: the terminal is gone, whatever it still had to read.
        if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) m.terminal_gone();
        if ((fds[0].revents & POLLOUT) != 0) m.catch_up();
        if (last_pass) {
            m.read_keys(keys);
            return;
        }
    }
}

TimeOfDay TerminalPlatform::time_of_day() { return host::local_time_of_day(); }

bool TerminalPlatform::standard_input_is_console() const { return impl_->input_is_console; }

bool TerminalPlatform::standard_output_is_console() const { return impl_->output_is_console; }

void TerminalPlatform::close() { impl_->give_back(); }

}  // namespace torveld::platform
