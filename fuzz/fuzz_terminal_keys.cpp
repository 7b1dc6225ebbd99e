// The terminal's key-sequence parser with any bytes, fed in pieces of any
// size and flushed at any point, as the terminal back end does; the answers
// it hands out go to the capabilities, as they do at start.
#include <vector>

#include "fuzz_support.h"
#include "platform/terminal/capabilities.h"
#include "platform/terminal/key_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torveld;
    fuzz::InputReader in(data, size);
    platform::terminal::KeySequenceParser parser;
    std::vector<platform::KeyPress> keys;
    std::vector<std::string> answers;
    platform::terminal::TerminalCapabilities capabilities;
    while (!in.empty()) {
        const std::uint8_t control = in.byte();
        std::vector<std::uint8_t> piece;
        for (int i = 0; i < (control & 0x1F) && !in.empty(); ++i) piece.push_back(in.byte());
        const std::size_t keys_before = keys.size();
        parser.feed(piece, keys, &answers);
        if ((control & 0x80) != 0) parser.flush(keys, &answers);
        // One control sequence is one key press at most: n bytes give n key
        // presses at most, with one more for the sequence held before them
        // and one for a flush.
        if (keys.size() - keys_before > piece.size() + 2) __builtin_trap();
    }
    parser.flush(keys, &answers);
    for (const std::string& a : answers) platform::terminal::take_answer(a, capabilities);
    if (parser.pending()) __builtin_trap();  // a flush decides every held byte
    return 0;
}
