// The cost of the screenshot page's image work: putting a full-width block on
// the screen, and loading a memory-image file by its exact name and by a name
// in other letter case (which reads the directory).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "services/image_block.h"
#include "services/image_files.h"
#include "services/screen.h"
#include "temp_dir.h"

namespace torveld {
namespace {

namespace fs = std::filesystem;

class NoFailure : public Failure {
public:
    [[noreturn]] void report_fatal_error(int, CallSite) override { std::abort(); }
};

// A 639 x 90 block like the first screenshot, its colours varying.
std::vector<std::uint8_t> screenshot_block() {
    BlockPixels picture{639, 90, {}};
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 639; ++x) picture.pixels.push_back(static_cast<std::uint8_t>((x / 3 + y) % 16));
    }
    return encode_image_block(picture);
}

void put_screenshot(benchmark::State& state, PutAction action) {
    NoFailure failure;
    Screen screen(failure);
    ImageFiles images(screen, failure);
    screen.set_screen_mode(9);
    const std::vector<std::uint8_t> block = screenshot_block();
    std::copy(block.begin(), block.end(), images.image_buffer().data().begin());
    for (auto _ : state) {
        images.put_block(1, 1, 0, action);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 639 * 90);
}

void BM_PutBlockCopy(benchmark::State& state) { put_screenshot(state, PutAction::copy); }
void BM_PutBlockXor(benchmark::State& state) { put_screenshot(state, PutAction::xor_colours); }
BENCHMARK(BM_PutBlockCopy);
BENCHMARK(BM_PutBlockXor);

// A directory holding a screenshot-sized file among a hundred others.
class FileDirectory {
public:
    FileDirectory() {
        dir_.write("fmkit.sc1", make_memory_image_file(screenshot_block()));
        for (int i = 0; i < 100; ++i) dir_.write("other" + std::to_string(i) + ".dat", {});
    }
    [[nodiscard]] const fs::path& path() const { return dir_.path(); }

private:
    test::TempDir dir_{"torveld-bench"};
};

void load_screenshot(benchmark::State& state, std::string_view name) {
    const FileDirectory directory;
    NoFailure failure;
    Screen screen(failure);
    ImageFiles images(screen, failure, directory.path());
    for (auto _ : state) {
        images.load_memory_image(name, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image_block_bytes(639, 90)));
}

void BM_LoadExactName(benchmark::State& state) { load_screenshot(state, "fmkit.sc1"); }
void BM_LoadOtherCase(benchmark::State& state) { load_screenshot(state, "FMKIT.SC1"); }
BENCHMARK(BM_LoadExactName);
BENCHMARK(BM_LoadOtherCase);

}  // namespace
}  // namespace torveld
