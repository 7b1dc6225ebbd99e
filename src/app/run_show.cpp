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

// The recorder --record asks for, its folder checked before anything is
// shown; nullopt where no recording is asked for. A folder that cannot be
// written is told on standard error and gives the status in refused.
std::optional<recording::Recorder> make_recorder(const Options& options, int& refused) {
    std::optional<recording::Recorder> recorder;
    if (!options.record_dir) return recorder;
    try {
        recorder.emplace(*options.record_dir);
    } catch (const recording::RecordError& e) {
        std::cerr << "torveld: " << charset::printable_text(e.what()) << '\n';
        refused = exit_status_environment;
    }
    return recorder;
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
    std::optional<recording::Recorder> recorder = make_recorder(options, refused);
    if (refused != 0) return refused;
    return run_recorded(platform, recorder, service_options);
}

int run_show(const std::function<std::unique_ptr<platform::Platform>()>& make_platform, const Options& options,
             const ServiceOptions& service_options) {
    int refused = 0;
    std::optional<recording::Recorder> recorder = make_recorder(options, refused);
    if (refused != 0) return refused;
    const std::unique_ptr<platform::Platform> platform = make_platform();
    return run_recorded(*platform, recorder, service_options);
}

}  // namespace torveld::app
