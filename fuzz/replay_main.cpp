// Replays fuzz inputs without libFuzzer: every file named on the command line
// (or found in a folder named there) is passed once to the target. CTest runs
// the seed corpus and every input that ever crashed through this, in every
// build. A replay of nothing proves nothing: a path that does not exist, a
// folder that holds no input, or no path at all fails the run (status 1),
// as an input that cannot be read does.
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int replay_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int failures = 0;
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            int in_folder = 0;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
                if (!entry.is_regular_file()) continue;
                failures += replay_file(entry.path());
                ++in_folder;
            }
            if (in_folder == 0) {
                std::fprintf(stderr, "the folder %s holds no input\n", path.c_str());
                ++failures;
            }
            replayed += in_folder;
        } else if (std::filesystem::exists(path, error)) {
            failures += replay_file(path);
            ++replayed;
        } else {
            std::fprintf(stderr, "no such input or folder: %s\n", path.c_str());
            ++failures;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    if (replayed == 0) {
        std::fprintf(stderr, "no input was replayed\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
