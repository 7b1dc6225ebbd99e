// Typed text (UTF-8, as SDL reports it) turned into code page 437 key codes
// through iconv.
#pragma once

#include <iconv.h>

#include <string_view>
#include <vector>

#include "platform/key_queue.h"

namespace torveld::platform::window {

class TextToCp437 {
public:
    // Throws std::runtime_error when the system has no code page 437 converter.
    TextToCp437();
    ~TextToCp437();
    TextToCp437(const TextToCp437&) = delete;
    TextToCp437& operator=(const TextToCp437&) = delete;

    // One key press per character. A character that code page 437 lacks still
    // is a key press, given as '?', so that every typed key ends a pause.
    std::vector<KeyPress> key_presses(std::string_view utf8);

private:
    iconv_t converter_;
};

}  // namespace torveld::platform::window
