#include "app/run_show.h"

#include <iostream>
#include <optional>

#include "app/run_observed_show.h"
#include "pc/charset/printable_text.h"
#include "recording/recorder.h"
#include "services/program_exit.h"

namespace torveld::app {

namespace {

// A recording that stopped part-way is reported once the display is back. A
// show that ran through is then not a success: the pictures asked for are
// missing.
int with_recording_result(int status, const std::optional<recording::Recorder>& recorder) {
    if (!recorder || recorder->error().empty()) return status;
    std::cerr << "torveld: recording into '" << charset::printable_text(recorder->directory().string())
              << "' stopped: " << charset::printable_text(recorder->error()) << '\n';
    return status == exit_status_orderly ? exit_status_environment : status;
}

}  // namespace

int run_show(platform::Platform& platform, const Options& options, const ServiceOptions& service_options) {
    // Before anything is shown: a directory that cannot be written stops the
    // show from starting.
    std::optional<recording::Recorder> recorder;
    if (options.record_dir) {
        try {
            // show.gif at 4:3 like the window, or with square pixels as the
            // window shows them with --aspect=off.
            recorder.emplace(*options.record_dir, options.keep_aspect ? recording::AnimationAspect::four_by_three
                                                                      : recording::AnimationAspect::square_pixels);
        } catch (const recording::RecordError& e) {
            std::cerr << "torveld: " << charset::printable_text(e.what()) << '\n';
            return exit_status_environment;
        }
    }
    const int status = run_observed_show(platform, service_options, recorder ? &*recorder : nullptr);
    // A show the user stopped is not blamed on the recording.
    if (status == exit_status_stopped) return status;
    return with_recording_result(status, recorder);
}

}  // namespace torveld::app
