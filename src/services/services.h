// All the services of one run, each the single owner of its state: the
// ScreenState (Screen), the ImageBuffer (ImageFiles), the random-number
// state (Random), the key queue (Keyboard) and the MessageTable
// (Termination). The pages reach them through this and nothing else.
#pragma once

#include <filesystem>

#include "host/write_all.h"
#include "platform/platform.h"
#include "services/clock.h"
#include "services/display.h"
#include "services/drawing.h"
#include "services/image_files.h"
#include "services/keyboard.h"
#include "services/random.h"
#include "services/screen.h"
#include "services/termination.h"

namespace torveld {

struct ServiceOptions {
    // Where image files are looked up.
    std::filesystem::path directory = ".";
    // Where an image file that directory does not hold is looked up next (the
    // program's installed data folder); empty: nowhere.
    std::filesystem::path data_directory{};
    // Entries the flood fill's queue holds (smaller only in tests).
    std::size_t fill_queue_capacity = Drawing::fill_queue_capacity;
    // Where a report goes when standard output is not the console (another
    // descriptor only in tests and tools).
    int output_fd = host::standard_output_fd;
};

class Services {
public:
    explicit Services(platform::Platform& platform, const ServiceOptions& options = {});
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // Members are built in this order. Termination comes first so that every
    // other service can report a failure through it; it only keeps references
    // to the services after it until a failure or the end uses them.
    Termination termination;
    Screen screen;
    Display display;
    Keyboard keyboard;
    Clock clock;
    Drawing drawing;
    ImageFiles images;
    Random random;
};

}  // namespace torveld
