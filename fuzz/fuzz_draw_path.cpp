// draw_path with any string from any GraphicsCursor, in both graphics modes.
#include "fuzz_support.h"
#include "services/drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torveld;
    fuzz::InputReader in(data, size);
    fuzz::ThrowingFailure failure;
    Screen screen(failure);
    Drawing drawing(screen, failure);
    try {
        screen.set_screen_mode((in.byte() & 1) != 0 ? 9 : 12);
        const Point start{in.int16(), in.int16()};
        drawing.set_pixel(start, in.byte());
        const std::span<const std::uint8_t> rest = in.rest();
        drawing.draw_path(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
    } catch (const fuzz::Failed&) {
    }
    return 0;
}
