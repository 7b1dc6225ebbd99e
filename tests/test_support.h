// Small helpers shared by the tests: a show run in-process on the headless
// back end, and a screen service with a failure sink that records the error.
#pragma once

#include <optional>
#include <sstream>
#include <string>

#include "platform/headless/headless_platform.h"
#include "services/failure.h"
#include "services/program_exit.h"
#include "services/services.h"

namespace torveld::test {

// Thrown by RecordingFailure in place of ending the program.
struct Failed {
    int number;
};

// A failure sink for testing one service alone: it throws Failed.
class RecordingFailure : public Failure {
public:
    [[noreturn]] void report_fatal_error(int number, CallSite) override { throw Failed{number}; }
};

// Runs a callable that is expected to fail and returns its error number, or
// std::nullopt when it does not fail.
template <typename F>
std::optional<int> failure_of(F&& f) {
    try {
        f();
    } catch (const Failed& failed) {
        return failed.number;
    }
    return std::nullopt;
}

// All the services over a headless back end, with standard output captured.
struct HeadlessRun {
    explicit HeadlessRun(platform::HeadlessOptions options = {}, ServiceOptions services_options = {})
        : platform(with_output(std::move(options), output)), services(platform, services_options) {}

    // Runs f (usually the whole presentation) and returns the exit status.
    template <typename F>
    int run(F&& f) {
        try {
            f(services);
        } catch (const ProgramExit& end) {
            return end.status;
        }
        return -1;  // returned without ending the program
    }

    std::ostringstream output;
    platform::HeadlessPlatform platform;
    Services services;

private:
    static platform::HeadlessOptions with_output(platform::HeadlessOptions o, std::ostringstream& out) {
        o.output = &out;
        return o;
    }
};

}  // namespace torveld::test
