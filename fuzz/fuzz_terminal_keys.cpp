// The terminal's key-sequence parser with any bytes, fed in pieces of any
// size and flushed at any point, as the terminal back end does, read both as
// UTF-8 and in a multi-byte set (GB18030, whose characters take one to four
// bytes); the answers it hands out go to the capabilities, as they do at
// start.
#include <vector>

#include "fuzz_support.h"
#include "backends/terminal/capabilities.h"
#include "tty/key_parser.h"
#include "tty/terminal_charset.h"

namespace {

using namespace torveld;

void parse(const std::uint8_t* data, std::size_t size, const tty::KeyCharacterSet& set) {
    fuzz::InputReader in(data, size);
    tty::KeySequenceParser parser(set);
    std::vector<platform::KeyPress> keys;
    std::vector<std::string> answers;
    platform::terminal::TerminalCapabilities capabilities;
    std::size_t bytes_fed = 0;
    while (!in.empty()) {
        const std::uint8_t control = in.byte();
        std::vector<std::uint8_t> piece;
        for (int i = 0; i < (control & 0x1F) && !in.empty(); ++i) piece.push_back(in.byte());
        parser.feed(piece, keys, &answers);
        bytes_fed += piece.size();
        if ((control & 0x80) != 0) parser.flush(keys, &answers);
        // Every key press takes at least one byte of its own: a control
        // sequence is one key press at most, and a byte that is no part of a
        // character or a sequence is one. Bytes held from an earlier piece
        // (the start of a character, which may turn out broken) count where
        // they came in.
        if (keys.size() > bytes_fed) __builtin_trap();
    }
    parser.flush(keys, &answers);
    for (const std::string& a : answers) platform::terminal::take_answer(a, capabilities);
    if (parser.pending()) __builtin_trap();  // a flush decides every held byte
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tty::TerminalCharset multi_byte("GB18030");
    parse(data, size, {});
    parse(data, size, multi_byte.key_set());
    return 0;
}
