// line (all three forms), line_to, set_pixel and flood_fill with any
// coordinates and colours, single-precision points included.
#include <cstring>

#include "fuzz_support.h"
#include "services/drawing.h"

namespace {

float any_float(torveld::fuzz::InputReader& in) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(in.byte()) << (8 * i);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torveld;
    fuzz::InputReader in(data, size);
    fuzz::ThrowingFailure failure;
    Screen screen(failure);
    Drawing drawing(screen, failure);
    constexpr LineForm forms[] = {LineForm::straight, LineForm::outline_box, LineForm::filled_box};
    try {
        screen.set_screen_mode((in.byte() & 1) != 0 ? 9 : 12);
        for (int ops = 0; ops < 64 && !in.empty(); ++ops) {
            const std::uint8_t op = in.byte();
            const std::optional<int> colour =
                (op & 0x80) != 0 ? std::optional<int>(in.byte()) : std::optional<int>();
            switch (op % 5) {
                case 0: drawing.line(Point{in.int16(), in.int16()}, Point{in.int16(), in.int16()}, colour,
                                     forms[in.byte() % 3]);
                    break;
                case 1: drawing.line(PointF{any_float(in), any_float(in)}, PointF{any_float(in), any_float(in)},
                                     colour, forms[in.byte() % 3]);
                    break;
                case 2: drawing.line_to(Point{in.int16(), in.int16()}, colour); break;
                case 3: drawing.set_pixel(Point{in.int16(), in.int16()}, in.byte()); break;
                default: {
                    const Point start{in.int16(), in.int16()};
                    const std::optional<int> border =
                        (op & 0x40) != 0 ? std::optional<int>(in.byte()) : std::optional<int>();
                    drawing.flood_fill(start, colour, border);
                }
            }
        }
    } catch (const fuzz::Failed&) {
    }
    return 0;
}
