// Memory-image files and image blocks: loading a file's bytes into the
// ImageBuffer and putting an ImageBlock from it on the screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "services/call_site.h"
#include "services/failure.h"
#include "services/screen.h"

namespace torveld {

class ImageFiles {
public:
    static constexpr std::size_t image_buffer_elements = 16'000;
    static constexpr std::size_t image_buffer_bytes = image_buffer_elements * 2;

    // directory: where names are looked up; the current directory by default.
    ImageFiles(Screen& screen, Failure& failure, std::filesystem::path directory = ".");

    // The buffer's bytes, element 1's low byte first.
    [[nodiscard]] std::span<const std::uint8_t> image_buffer() const { return buffer_; }

private:
    Screen& screen_;
    Failure& failure_;
    std::filesystem::path directory_;
    std::array<std::uint8_t, image_buffer_bytes> buffer_{};
};

}  // namespace torveld
