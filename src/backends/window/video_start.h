// Starting SDL's video for the window and for the probe of it: on the display
// server the environment names (SDL alone would fall back to drawing off
// screen, where nobody sees the window), never on a video driver that shows
// nothing, with the window drawing into its own frame buffer on X11.
#pragma once

#include <string>

namespace torveld::platform::window {

// Starts SDL's video; returns why it could not, or an empty string when it
// started. A display with no server at all fails at once; an X server that
// is listening but did not take the connection (one resetting itself) is
// tried again for up to 1.5 s.
std::string start_video_for_window();

// Stops SDL's video and SDL itself, after a start that succeeded.
void quit_video();

// The name of the display server, for messages: "the display server :0".
std::string display_named();

}  // namespace torveld::platform::window
