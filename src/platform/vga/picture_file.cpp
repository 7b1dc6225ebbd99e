#include "platform/vga/picture_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace torveld::platform::vga {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& cause) {
    throw std::runtime_error(path.string() + ": " + cause);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void write_picture_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) fail(path, std::string("cannot create: ") + std::strerror(errno));
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() || std::fflush(file.get()) != 0) {
        fail(path, std::string("cannot write: ") + std::strerror(errno));
    }
    if (std::fclose(file.release()) != 0) fail(path, std::string("cannot write: ") + std::strerror(errno));
}

}  // namespace torveld::platform::vga
