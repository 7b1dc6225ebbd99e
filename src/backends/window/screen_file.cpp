#include "backends/window/screen_file.h"

#include <string>

#include "host/output_file.h"
#include "backends/window/screen_file_name.h"

namespace torveld::platform::window {

std::filesystem::path save_screen_file(const std::filesystem::path& folder, const std::tm& local_time,
                                       std::span<const std::byte> picture) {
    // A failure to write (a full disk) names the file it was to be.
    host::OutputFile file = host::OutputFile::for_new_name(folder, window::screen_file_name(local_time, 1));
    file.write(picture);
    for (int number = 1; number <= window::max_screen_file_number; ++number) {
        const std::string name = window::screen_file_name(local_time, number);
        if (file.commit_as_new(name)) return folder / name;
    }
    throw host::OutputFileError("no free file name for the screen in " + folder.string());
}

}  // namespace torveld::platform::window
