// A scratch directory for tests that work on real files: anyone may enter it
// (so a check run as an unprivileged user can reach its files), and it goes
// with everything in it at the end, also where a test took permissions away.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace torveld::test {

namespace fs = std::filesystem;

class ScratchDirectory {
public:
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ScratchDirectory() {
        std::string pattern = (fs::temp_directory_path() / "torveld-files-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        fs::permissions(path_, fs::perms(0755));
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        // Give back search permission taken away by a test, so all can go.
        for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored)) {
            if (it->is_directory(ignored)) fs::permissions(it->path(), fs::perms(0755), ignored);
        }
        fs::remove_all(path_, ignored);
    }
    [[nodiscard]] const fs::path& path() const { return path_; }

    void write(const fs::path& name, const std::vector<std::uint8_t>& bytes) const {
        fs::create_directories((path_ / name).parent_path());
        std::ofstream out(path_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    fs::path path_;
};

}  // namespace torveld::test
