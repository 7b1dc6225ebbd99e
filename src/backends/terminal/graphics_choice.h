// How the terminal shows the graphics pages: the one list of kinds, read by
// the command line (--graphics) and used by the back end both for what was
// asked for and for what it shows.
#pragma once

namespace torveld::platform::terminal {

// `automatic` is only ever asked for: it picks the best the terminal has
// (kitty graphics, else sixels, else text cells). What is shown is one of the
// other three.
enum class GraphicsChoice { automatic, kitty, sixel, blocks };

}  // namespace torveld::platform::terminal
