// The two ways the program ends: the orderly end and the end after a failure.
// Both run the same closing steps (key prompt after a failure on the console,
// the display given back in text mode) and then throw ProgramExit.
#pragma once

#include <new>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "services/call_site.h"
#include "services/display.h"
#include "services/failure.h"
#include "services/keyboard.h"
#include "services/message_table.h"
#include "services/program_exit.h"
#include "services/screen.h"

namespace torveld {

// The module name shown in every report: seven letters and a space.
inline constexpr std::string_view module_name = "TORVELD ";

// The call site as "SSSS:OOOO": the presentation unit's number and the line
// of the call, both in upper-case hexadecimal with leading zeros.
std::string format_location(CallSite site);

// The report's nine pieces, as written to standard output.
std::string format_report(const MessageTable& messages, int number, CallSite site);

class Termination : public Failure {
public:
    // Reports that are not shown on the console are written to output_fd.
    Termination(platform::Platform& platform, Screen& screen, Keyboard& keyboard, Display& display,
                int output_fd);

    [[noreturn]] void end_program();
    // A failure while the closing steps run gives the display back at once
    // and ends with 255; when it is the first failure (the orderly end's), its
    // report goes to the output, or to the copy for standard error when the
    // output is the console.
    [[noreturn]] void report_fatal_error(int number, CallSite site) override;
    // Kept for the first failure only: a failure while the program ends
    // changes nothing of what is told about the first.
    void explain(std::string words) override;

    // Runs one step of the show. Memory that runs out inside it is error 7 at
    // the step's call site, reported like any failure; a service that can
    // name a closer site reports it there itself.
    template <typename Step>
    void run_step(Step&& step, CallSite site = CallSite::current()) {
        try {
            std::forward<Step>(step)();
        } catch (const std::bad_alloc&) {
            report_fatal_error(error::out_of_memory, site);
        }
    }

    // 0 while no failure is being reported.
    [[nodiscard]] ErrorCode current_error_code() const { return current_error_; }
    [[nodiscard]] const MessageTable& messages() const { return messages_; }
    // A copy of the report written to the console (the report alone, not
    // the key prompt): it goes to standard error once the display is given
    // back, so that it outlives a screen that close() takes away.
    [[nodiscard]] const std::string& kept_report() const { return kept_report_; }
    // The errno of the first write of a report to output_fd that failed (a
    // full disk, a closed standard output); 0 when every write went through.
    [[nodiscard]] int report_write_error() const { return report_write_error_; }
    // What the failure was about, as explain() was told; empty when nothing
    // was, or for a failure that has nothing to name.
    [[nodiscard]] const std::string& explanation() const { return explanation_; }

private:
    // Writes part of the report to the console (and its copy) or to
    // output_fd; allocates nothing.
    void write_output(std::string_view bytes);
    // Adds to the copy of the report for standard error.
    void keep(std::string_view bytes);
    void key_prompt();
    [[noreturn]] void close_and_exit(int status);

    platform::Platform& platform_;
    Screen& screen_;
    Keyboard& keyboard_;
    Display& display_;
    int output_fd_;
    MessageTable messages_;
    std::string kept_report_;
    std::string explanation_;
    int report_write_error_ = 0;
    ErrorCode current_error_ = 0;
    bool ending_ = false;
};

}  // namespace torveld
