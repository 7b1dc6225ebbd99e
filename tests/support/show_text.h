// The words of the show pause by pause, as tests/data/show_text.txt gives
// them: the text new on the screen as each of the fourteen pauses begins.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace torveld::test {

// The lines of each pause, in order: element 0 is pause 1's.
inline std::vector<std::vector<std::string>> show_text_by_pause() {
    const std::string path = std::string(TORVELD_TEST_DATA) + "/show_text.txt";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<std::vector<std::string>> pauses;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("#")) continue;
        if (line.starts_with("pause ")) {
            pauses.emplace_back();
        } else if (!pauses.empty()) {
            pauses.back().push_back(line);
        }
    }
    return pauses;
}

}  // namespace torveld::test
