// A memory-image file of any bytes, loaded at any offset and put on the screen
// at any point with any action, in every screen mode.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "services/image_files.h"

namespace {

// One folder for the whole run; each input is written to the same file.
// The folder and its file are removed as the run ends, so that neither a
// fuzzing run nor a replay of the corpus leaves a folder behind.
class ScratchFolder {
public:
    ScratchFolder() {
        char name[] = "/tmp/torveld-fuzz-image.XXXXXX";
        if (mkdtemp(name) != nullptr) path_ = name;
    }
    ~ScratchFolder() {
        if (made()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return made() ? path_ : fallback_; }

private:
    bool made() const { return !path_.empty(); }
    std::string path_;
    std::string fallback_ = "/tmp";
};

const std::string& scratch_folder() {
    static const ScratchFolder folder;
    return folder.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torveld;
    fuzz::InputReader in(data, size);
    constexpr int modes[] = {9, 12, 0, 9};
    const int mode = modes[in.byte() % 4];
    const auto offset = static_cast<std::uint16_t>(in.int16());
    const std::int16_t x = in.int16();
    const std::int16_t y = in.int16();
    const auto action = static_cast<PutAction>(in.byte() % 6);
    const std::span<const std::uint8_t> file_bytes = in.rest();
    {
        std::ofstream out(scratch_folder() + "/FMKIT.SC1", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file_bytes.data()), static_cast<std::streamsize>(file_bytes.size()));
    }
    fuzz::ThrowingFailure failure;
    Screen screen(failure);
    ImageFiles images(screen, failure, scratch_folder());
    try {
        screen.set_screen_mode(mode);
        images.select_memory_area(ImageFiles::image_buffer_area);
        // The name in another case than the file's, as the show asks for it.
        images.load_memory_image("fmkit.sc1", offset);
        images.select_memory_area();
        images.put_block(x, y, offset, action);
    } catch (const fuzz::Failed&) {
    }
    return 0;
}
