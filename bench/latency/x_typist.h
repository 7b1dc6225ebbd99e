// A private Xvfb server and a client that types into a window on it. Kept
// apart from the show's headers: Xlib's macros (KeyPress, Window, ...) clash
// with names of the show.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace torveld::latency {

// An Xvfb server of our own, on a display number it picks itself; stopped
// when this goes.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // The display name, such as ":1".
    [[nodiscard]] const std::string& name() const { return name_; }

private:
    void stop();
    pid_t pid_ = -1;
    std::string name_;
};

// The harness's own connection to the server: finds the window of the given
// title, gives it the keyboard focus and types "x" into it through XTEST.
class Typist {
public:
    Typist(const std::string& display, std::string title);
    ~Typist();
    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;

    void type();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace torveld::latency
