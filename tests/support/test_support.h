// Small helpers shared by the tests: a show run in-process on the headless
// back end, and a screen service with a failure sink that records the error.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "backends/headless/headless_platform.h"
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
    void explain(std::string words) override { explanation = std::move(words); }
    // What the last failure was said to be about.
    std::string explanation;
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

// A file in memory that stands for standard output: the services write
// their reports to fd() and str() reads back everything written so far.
class CapturedOutput {
public:
    CapturedOutput() : fd_(memfd_create("torveld-test-output", MFD_CLOEXEC)) {}
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
    ~CapturedOutput() { ::close(fd_); }

    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] std::string str() const {
        std::string text;
        char chunk[4096];
        ssize_t n = 0;
        for (off_t at = 0; (n = ::pread(fd_, chunk, sizeof chunk, at)) > 0; at += n) {
            text.append(chunk, static_cast<std::size_t>(n));
        }
        return text;
    }

private:
    int fd_;
};

// All the services over a headless back end, with standard output captured.
struct HeadlessRun {
    explicit HeadlessRun(platform::HeadlessOptions options = {}, ServiceOptions services_options = {})
        : platform(std::move(options)), services(platform, with_output(std::move(services_options), output)) {}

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

    CapturedOutput output;
    platform::HeadlessPlatform platform;
    Services services;

private:
    static ServiceOptions with_output(ServiceOptions o, const CapturedOutput& out) {
        o.output_fd = out.fd();
        return o;
    }
};

}  // namespace torveld::test
