// Memory-image files and image blocks: loading a file's bytes into the
// ImageBuffer and putting an ImageBlock from it on the screen. Owns the
// ImageBuffer and the CurrentMemoryArea.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "host/files.h"
#include "services/call_site.h"
#include "services/failure.h"
#include "services/image_block.h"
#include "services/screen.h"

namespace torveld {

// 16,000 signed 16-bit elements, numbered from 1, kept as 32,000 bytes with
// each element low byte first. All zero at the start of the run.
class ImageBuffer {
public:
    static constexpr std::size_t elements = 16'000;
    static constexpr std::size_t bytes = elements * 2;

    [[nodiscard]] std::span<const std::uint8_t, bytes> data() const { return bytes_; }
    [[nodiscard]] std::span<std::uint8_t, bytes> data() { return bytes_; }

    // Element n, 1 to 16,000.
    [[nodiscard]] std::int16_t element(std::size_t n) const {
        return static_cast<std::int16_t>(read_word(bytes_, 2 * (n - 1)));
    }
    void set_element(std::size_t n, std::int16_t value) {
        write_word(bytes_, 2 * (n - 1), static_cast<std::uint16_t>(value));
    }

    // The byte offset of element n from the buffer's start.
    static constexpr std::size_t offset_of(std::size_t n) { return 2 * (n - 1); }

private:
    std::array<std::uint8_t, bytes> bytes_{};
};

// The memory areas that offset-addressed loads can go to. This program has one:
// its own data area, which holds the ImageBuffer from offset 0 and nothing
// else, so offsets past the buffer's end lead nowhere.
enum class MemoryArea : std::uint8_t { program_data };

struct CurrentMemoryArea {
    MemoryArea area = MemoryArea::program_data;
};

// How put_block combines a block's colour b with the screen's colour s, on all
// four bits.
enum class PutAction : int {
    or_colours = 0,   // s OR b
    and_colours = 1,  // s AND b
    inverted = 2,     // NOT b (15 - b), whatever was there
    copy = 3,         // b
    xor_colours = 4,  // s XOR b
};

class ImageFiles {
public:
    // directory: where names are looked up; the current directory by default.
    // fallback_directory: where a name that directory does not hold is looked
    // up next (the program's own data folder); empty: nowhere.
    ImageFiles(Screen& screen, Failure& failure, std::filesystem::path directory = ".",
               std::filesystem::path fallback_directory = {});

    // The area that holds the ImageBuffer, and the offset of its element 1.
    static constexpr MemoryArea image_buffer_area = MemoryArea::program_data;
    static constexpr std::uint16_t image_buffer_offset = 0;

    // Makes area the CurrentMemoryArea; with no argument, the program's own
    // data area. Cannot fail.
    void select_memory_area(MemoryArea area);
    void select_memory_area();

    // Copies the image of the MemoryImageFile called name into the
    // CurrentMemoryArea at offset; the header's segment and offset are read
    // and ignored. A name that has no entry in the directory is looked up in
    // the fallback directory; anything of that name in the directory is the
    // user's, and its fault (a directory, a symbolic link to nothing or in a
    // loop, no access, a bad file) is reported as it is, so a user's broken
    // file is never hidden by the program's own. A name found in neither
    // place is error 53. The file is open only during the call, closed on
    // every path before a failure is reported. Fails with the error that fits the cause:
    // 52 empty name, 64 bad name, 5 device, 53 not found, 76 path not found,
    // 75 access refused, 70 locked, 67 no handle, 68 no such unit, 71 no
    // medium, 72 bad medium, 57 device failure; 54 a bad signature, a short
    // header, a short image or a refused read (the image bytes that arrived
    // are in place); 7 an image longer than the room left in the area at
    // offset (nothing is written).
    //
    // The form without an offset, which places the image at the real-mode
    // address in the header, has no meaning here and is not offered.
    void load_memory_image(std::string_view name, std::uint16_t offset, CallSite site = CallSite::current());

    // Puts the ImageBlock that starts block_offset bytes into the ImageBuffer
    // on the screen with its upper-left pixel at (x, y), combining each pixel
    // as action says. Moves the GraphicsCursor to (x, y) first. The block is
    // never clipped: error 5 with nothing drawn when the screen is in text
    // mode, the width or height is 0, the rectangle does not lie wholly on the
    // screen, the block reaches past the buffer's end, or the action is not
    // one of the five.
    void put_block(std::int16_t x, std::int16_t y, std::size_t block_offset, PutAction action,
                   CallSite site = CallSite::current());

    [[nodiscard]] const ImageBuffer& image_buffer() const { return buffer_; }
    // For the program's own code that sets elements directly, and for tools.
    ImageBuffer& image_buffer() { return buffer_; }
    [[nodiscard]] CurrentMemoryArea current_memory_area() const { return current_area_; }

private:
    // The bytes of an area, for loads that go there.
    std::span<std::uint8_t> area_bytes(MemoryArea area);
    // Closes the file and fails, having told the failure what it is about:
    // words() names the file, the folders and the cause.
    [[noreturn]] void fail_closing(host::ReadOnlyFile& file, int number, CallSite site,
                                   const std::function<std::string()>& words);

    // The folders a name was looked for in, in order, and how it ended.
    struct Lookup {
        host::FileFault fault = host::FileFault::none;
        std::array<const std::filesystem::path*, 2> folders{};
        int folder_count = 0;  // the last one looked in holds the file when it opened
    };
    // Opens name in the directory, else in the fallback directory.
    Lookup open_file(host::ReadOnlyFile& file, std::string_view name) const;

    // Tells the failure about a block that cannot be put, naming the file it
    // was loaded from when the block lies where that file's image went.
    void explain_block(std::size_t block_offset, const std::function<std::string()>& cause);

    // The last file loaded whole: its name, the folder it was found in and
    // where its image went in the buffer.
    struct LoadedFile {
        std::string name;
        std::filesystem::path folder;
        std::size_t offset = 0;
    };

    Screen& screen_;
    Failure& failure_;
    std::filesystem::path directory_;
    std::filesystem::path fallback_directory_;
    std::optional<LoadedFile> last_loaded_;
    ImageBuffer buffer_;
    CurrentMemoryArea current_area_;
};

}  // namespace torveld
