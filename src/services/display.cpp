#include "services/display.h"

namespace torveld {

Display::Display(platform::Platform& platform, Screen& screen) : platform_(platform), screen_(screen) {}

void Display::refresh() {
    const platform::Frame& frame = screen_.state().contents;
    if (presented_once_ && frame.generation == presented_generation_) return;
    platform_.present(frame);
    presented_generation_ = frame.generation;
    presented_once_ = true;
}

double Display::now_seconds() const {
    const platform::TimeOfDay t = platform_.time_of_day();
    return static_cast<double>(platform::hundredths_of_day(t)) / 100.0;
}

void Display::pause_begins() {
    refresh();
    if (observer_ == nullptr) {
        screen_.forget_shown_text();
        return;
    }
    // The text and the pause it precedes have the same time.
    const double now_s = now_seconds();
    observer_->text_appears(screen_.take_shown_text(), now_s);
    observer_->pause_begins(screen_.state().contents, now_s);
}

void Display::pause_ends() {
    if (observer_ != nullptr) observer_->pause_ends(now_seconds());
}

void Display::prompt_begins() {
    refresh();
    if (observer_ == nullptr) {
        screen_.forget_shown_text();
        return;
    }
    observer_->text_appears(screen_.take_shown_text(), now_seconds());
}

void Display::final_screen() {
    refresh();
    if (observer_ == nullptr) {
        screen_.forget_shown_text();
        return;
    }
    observer_->text_appears(screen_.take_shown_text(), now_seconds());
    observer_->final_screen(screen_.state().contents);
}

}  // namespace torveld
