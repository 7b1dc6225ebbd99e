// print_text, locate and set_color with any bytes in every screen mode.
#include "fuzz_support.h"
#include "services/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torveld;
    fuzz::InputReader in(data, size);
    fuzz::ThrowingFailure failure;
    Screen screen(failure);
    constexpr int modes[] = {0, 9, 12};
    try {
        screen.set_screen_mode(modes[in.byte() % 3]);
        while (!in.empty()) {
            const std::uint8_t op = in.byte();
            switch (op % 5) {
                case 0: screen.locate(in.byte() % 32, in.byte() % 84); break;
                case 1: screen.set_color(in.byte() % 34, in.byte() % 17); break;
                case 2: screen.set_color(in.byte() % 17); break;
                case 3: {
                    const std::size_t length = in.byte();
                    std::string text;
                    for (std::size_t i = 0; i < length && !in.empty(); ++i) text += static_cast<char>(in.byte());
                    screen.print_text(text, (op & 8) != 0);
                    break;
                }
                default: {
                    std::string bytes;
                    for (int i = 0; i < 8 && !in.empty(); ++i) bytes += static_cast<char>(in.byte());
                    screen.write_console(bytes);
                }
            }
        }
    } catch (const fuzz::Failed&) {
    }
    return 0;
}
