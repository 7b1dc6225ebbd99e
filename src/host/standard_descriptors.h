// The three standard descriptors, made safe to rely on before anything else
// opens a file. A program started with one of them closed would otherwise
// hand that number to the first file it opens, and a report meant for
// standard output would land inside that file.
#pragma once

#include <array>

namespace torveld::host {

struct StandardDescriptors {
    // Which of standard input, output and error were closed at the start;
    // each now reads or writes /dev/null.
    std::array<bool, 3> were_closed{};
    // False when /dev/null could not be opened in a closed one's place.
    bool ok = true;
};

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Call it
// first thing in main, before anything can open a file.
StandardDescriptors open_missing_standard_descriptors();

}  // namespace torveld::host
