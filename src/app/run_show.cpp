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

// Makes in recorder the recorder --record asks for, its folder checked (and
// held) before anything is shown; left empty where no recording is asked
// for. A folder that cannot be written is told on standard error and gives
// the status in refused. The recorder holds its folder's lock, so it is made
// in place, never moved.
void make_recorder(const Options& options, std::optional<recording::Recorder>& recorder, int& refused) {
    if (!options.record_dir) return;
    try {
        // show.gif at 4:3 like the window, or with square pixels as the
        // window shows them with --aspect=off.
        recorder.emplace(*options.record_dir, options.keep_aspect ? recording::AnimationAspect::four_by_three
                                                                  : recording::AnimationAspect::square_pixels);
    } catch (const recording::RecordError& e) {
        std::cerr << "torveld: " << charset::printable_text(e.what()) << '\n';
        refused = exit_status_environment;
    }
}

int run_recorded(platform::Platform& platform, std::optional<recording::Recorder>& recorder,
                 const ServiceOptions& service_options) {
    const int status = run_observed_show(platform, service_options, recorder ? &*recorder : nullptr);
    // A show the user stopped is not blamed on the recording.
    if (status == exit_status_stopped) return status;
    return with_recording_result(status, recorder);
}

}  // namespace

int run_show(platform::Platform& platform, const Options& options, const ServiceOptions& service_options) {
    int refused = 0;
    std::optional<recording::Recorder> recorder;
    make_recorder(options, recorder, refused);
    if (refused != 0) return refused;
    return run_recorded(platform, recorder, service_options);
}

int run_show(const std::function<std::unique_ptr<platform::Platform>()>& make_platform, const Options& options,
             const ServiceOptions& service_options) {
    int refused = 0;
    std::optional<recording::Recorder> recorder;
    make_recorder(options, recorder, refused);
    if (refused != 0) return refused;
    const std::unique_ptr<platform::Platform> platform = make_platform();
    return run_recorded(*platform, recorder, service_options);
}

}  // namespace torveld::app
