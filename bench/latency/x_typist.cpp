#include "x_typist.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace torveld::latency {

XvfbServer::XvfbServer() {
    int display_pipe[2];
    if (pipe(display_pipe) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(display_pipe[1], 3);
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(display_pipe[1]);
    char number[32] = {};
    const ssize_t n = ::read(display_pipe[0], number, sizeof number - 1);
    ::close(display_pipe[0]);
    if (n <= 0) {
        stop();
        throw std::runtime_error("Xvfb did not start (is it installed?)");
    }
    name_ = ":" + std::string(number, std::strcspn(number, "\n"));
}

XvfbServer::~XvfbServer() { stop(); }

void XvfbServer::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

struct Typist::Impl {
    Display* display = nullptr;
    std::string title;
    KeyCode key = 0;
    bool focused = false;

    void focus_window() {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        for (unsigned i = 0; i < count && !focused; ++i) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
                if (title == name) {
                    XSetInputFocus(display, children[i], RevertToParent, CurrentTime);
                    XSync(display, False);
                    focused = true;
                }
                XFree(name);
            }
        }
        if (children != nullptr) XFree(children);
        if (!focused) throw std::runtime_error("no window '" + title + "' on the server");
    }
};

Typist::Typist(const std::string& display, std::string title) : impl_(std::make_unique<Impl>()) {
    impl_->display = XOpenDisplay(display.c_str());
    if (impl_->display == nullptr) throw std::runtime_error("cannot connect to " + display);
    impl_->title = std::move(title);
    impl_->key = XKeysymToKeycode(impl_->display, XK_x);
}

Typist::~Typist() { XCloseDisplay(impl_->display); }

void Typist::type() {
    Impl& m = *impl_;
    if (!m.focused) m.focus_window();
    XTestFakeKeyEvent(m.display, m.key, True, 0);
    XTestFakeKeyEvent(m.display, m.key, False, 0);
    XFlush(m.display);
}

}  // namespace torveld::latency
