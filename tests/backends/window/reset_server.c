// Makes an X server reset itself over and over, as a server does each time
// its last client leaves: connects, maps a window, waits for the server to
// have done so, and leaves, as fast as it can, until it is killed. A client
// that comes meanwhile may find the server in the middle of a reset, which
// refuses connections.
#include <X11/Xlib.h>
#include <time.h>

int main(void) {
    const struct timespec refused = {0, 10000000};
    for (;;) {
        Display* display = XOpenDisplay(NULL);
        if (display == NULL) {
            nanosleep(&refused, NULL);
            continue;
        }
        Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
        XCloseDisplay(display);
    }
}
