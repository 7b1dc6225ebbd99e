// The terminal's key-sequence parser with any bytes, fed in pieces of any
// size and flushed at any point, as the terminal back end does.
#include <vector>

#include "fuzz_support.h"
#include "platform/terminal/key_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torveld;
    fuzz::InputReader in(data, size);
    platform::terminal::KeySequenceParser parser;
    std::vector<platform::KeyPress> keys;
    while (!in.empty()) {
        const std::uint8_t control = in.byte();
        std::vector<std::uint8_t> piece;
        for (int i = 0; i < (control & 0x1F) && !in.empty(); ++i) piece.push_back(in.byte());
        parser.feed(piece, keys);
        if ((control & 0x80) != 0) parser.flush(keys);
    }
    parser.flush(keys);
    if (parser.pending()) __builtin_trap();  // a flush decides every held byte
    return 0;
}
