#include "services/termination.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <new>
#include <string_view>
#include <utility>

#include "host/write_all.h"

namespace torveld {

namespace {

// FNV-1a over the file's own name (not its directory), folded to 16 bits, so
// the number stays the same wherever the program was built.
std::uint16_t unit_number(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

constexpr std::string_view line_break = "\r\n";
// How long the prompt waits, keys or not, before it starts taking keys.
constexpr int prompt_delay_ms = 100;

// The location as "SSSS:OOOO" in a buffer of the caller's, so that a report
// can be written when no memory is left.
using LocationText = std::array<char, 10>;
std::string_view location_text(CallSite site, LocationText& text) {
    std::snprintf(text.data(), text.size(), "%04X:%04X", unit_number(site.file), site.line & 0xFFFFu);
    return {text.data(), text.size() - 1};
}

// Hands each of the report's nine pieces to write, in order. Nothing is
// allocated on the way.
template <typename Write>
void write_report_pieces(const MessageTable& messages, int number, CallSite site, Write&& write) {
    LocationText location{};
    write(line_break);
    write(messages.lookup(error_code(error_group, static_cast<std::uint16_t>(number))));
    write(messages.lookup(message::in));
    // The presentation carries no line numbers, so the naming of the failing
    // line is empty and "module " follows " in " directly.
    write(messages.lookup(message::module));
    write(module_name);
    write(messages.lookup(message::at_address));
    write(location_text(site, location));
    write(line_break);
}

// Room for the reports kept for standard error, taken when the program
// starts: a report that is kept while memory has run out needs no more.
constexpr std::size_t kept_report_capacity = 512;

}  // namespace

std::string format_location(CallSite site) {
    LocationText text{};
    return std::string(location_text(site, text));
}

std::string format_report(const MessageTable& messages, int number, CallSite site) {
    std::string report;
    write_report_pieces(messages, number, site, [&](std::string_view piece) { report += piece; });
    return report;
}

Termination::Termination(platform::Platform& platform, Screen& screen, Keyboard& keyboard, Display& display,
                         int output_fd)
    : platform_(platform), screen_(screen), keyboard_(keyboard), display_(display), output_fd_(output_fd) {
    kept_report_.reserve(kept_report_capacity);
}

void Termination::end_program() {
    // The loader closes its file on every path, so no file is open here.
    close_and_exit(exit_status_orderly);
}

void Termination::report_fatal_error(int number, CallSite site) {
    if (ending_) {
        // A failure inside the closing steps: they cannot run twice, and the
        // screen is on its way back. The first failure keeps its report; a
        // failure of the orderly end is still told, where it can be: in the
        // output, or after the display is given back.
        if (current_error_ == 0) {
            current_error_ = error_code(error_group, static_cast<std::uint16_t>(number));
            write_report_pieces(messages_, number, site, [&](std::string_view piece) {
                if (platform_.standard_output_is_console()) {
                    keep(piece);
                } else {
                    write_output(piece);
                }
            });
        }
        platform_.close();
        throw ProgramExit{exit_status_failure};
    }
    current_error_ = error_code(error_group, static_cast<std::uint16_t>(number));
    // Written piece by piece, with nothing allocated: memory that has run
    // out does not keep the report from its reader.
    write_report_pieces(messages_, number, site, [&](std::string_view piece) { write_output(piece); });
    close_and_exit(exit_status_failure);
}

void Termination::explain(std::string words) {
    if (!ending_ && current_error_ == 0) explanation_ = std::move(words);
}

void Termination::keep(std::string_view bytes) {
    // Within the room taken at the start nothing is allocated; past it, a
    // piece that finds no memory is left out of the copy.
    try {
        kept_report_ += bytes;
    } catch (const std::bad_alloc&) {
    }
}

void Termination::write_output(std::string_view bytes) {
    if (platform_.standard_output_is_console()) {
        screen_.write_console(bytes);
        keep(bytes);
    } else {
        // Standard output that takes nothing more loses the rest; the first
        // cause is kept, for the program to tell on standard error.
        if (!host::write_all(output_fd_, bytes) && report_write_error_ == 0) report_write_error_ = errno;
    }
}

void Termination::key_prompt() {
    // The prompt is shown on the console only, where it waits for its key:
    // it is no part of the report, so the copy kept for standard error does
    // not carry it.
    screen_.write_console(line_break);
    screen_.write_console(messages_.lookup(message::hit_any_key));
    // Each wait is a frame boundary, as in a pause: the screen is presented,
    // with its text told, then the host is pumped once.
    display_.prompt_begins();
    // Keys typed with or right after the failing step do not end the prompt.
    keyboard_.wait_discarding_keys(prompt_delay_ms);
    keyboard_.discard_waiting();
    while (keyboard_.take_key().empty()) {
        display_.refresh();
        keyboard_.wait_for_key(platform::wait_forever_ms);
    }
    keyboard_.discard_waiting();
    screen_.write_console(line_break);
}

void Termination::close_and_exit(int status) {
    ending_ = true;
    try {
        if (status != exit_status_orderly && platform_.standard_input_is_console() &&
            platform_.standard_output_is_console()) {
            key_prompt();
        }
        display_.final_screen();
        const ScreenState& state = screen_.state();
        if (state.touched && state.mode() != text_mode_info.mode) {
            // Back to the start-up text mode, which clears the screen.
            screen_.reset_to_text_mode();
            display_.refresh();
        }
    } catch (const std::bad_alloc&) {
        // Memory that runs out while the program ends still leaves no partly
        // closed state: the display is given back all the same.
    }
    platform_.close();
    throw ProgramExit{status};
}

}  // namespace torveld
