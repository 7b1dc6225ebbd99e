// A picture the terminal back end cannot encode: the graphics pages are then
// shown as half blocks.
#pragma once

#include <stdexcept>

namespace torveld::platform::terminal {

class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace torveld::platform::terminal
