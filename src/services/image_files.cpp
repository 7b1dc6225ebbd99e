#include "services/image_files.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "services/image_file_words.h"

namespace torveld {

namespace {

using host::FileFault;

// The error number that reports a file fault.
int error_of(FileFault fault) {
    switch (fault) {
        case FileFault::none: break;
        case FileFault::empty_name: return error::bad_file_name_or_number;
        case FileFault::bad_name: return error::bad_file_name;
        case FileFault::device_name: return error::illegal_function_call;
        case FileFault::no_such_unit: return error::device_unavailable;
        case FileFault::not_found: return error::file_not_found;
        case FileFault::broken_link: return error::file_not_found;
        case FileFault::path_not_found: return error::path_not_found;
        case FileFault::too_many_files: return error::too_many_files;
        case FileFault::locked: return error::permission_denied;
        case FileFault::access_denied: return error::path_file_access_error;
        case FileFault::not_ready: return error::disk_not_ready;
        case FileFault::bad_medium: return error::disk_media_error;
        case FileFault::device_error: return error::device_io_error;
        case FileFault::read_refused: return error::bad_file_mode;
    }
    return error::file_not_found;
}

bool is_put_action(PutAction action) {
    const int code = static_cast<int>(action);
    return code >= static_cast<int>(PutAction::or_colours) && code <= static_cast<int>(PutAction::xor_colours);
}

std::uint8_t combine(PutAction action, std::uint8_t screen, std::uint8_t block) {
    switch (action) {
        case PutAction::or_colours: return static_cast<std::uint8_t>(screen | block);
        case PutAction::and_colours: return static_cast<std::uint8_t>(screen & block);
        case PutAction::inverted: return static_cast<std::uint8_t>(15 - block);
        case PutAction::copy: return block;
        case PutAction::xor_colours: return static_cast<std::uint8_t>(screen ^ block);
    }
    return block;
}

}  // namespace

ImageFiles::ImageFiles(Screen& screen, Failure& failure, std::filesystem::path directory,
                       std::filesystem::path fallback_directory)
    : screen_(screen),
      failure_(failure),
      directory_(std::move(directory)),
      fallback_directory_(std::move(fallback_directory)) {}

void ImageFiles::select_memory_area(MemoryArea area) { current_area_.area = area; }

void ImageFiles::select_memory_area() { current_area_.area = MemoryArea::program_data; }

std::span<std::uint8_t> ImageFiles::area_bytes(MemoryArea /*area*/) {
    // The program's data area is the only one, and it holds the buffer alone.
    return buffer_.data();
}

void ImageFiles::fail_closing(host::ReadOnlyFile& file, int number, CallSite site,
                              const std::function<std::string()>& words) {
    file.close();
    try {
        failure_.explain(words());
    } catch (const std::bad_alloc&) {
        // No memory for the words: the numbered report still says what failed.
    }
    fail(failure_, number, site);
}

ImageFiles::Lookup ImageFiles::open_file(host::ReadOnlyFile& file, std::string_view name) const {
    // A name that starts with a separator starts at the root, in every folder.
    static const std::filesystem::path root("/");
    const bool from_root = !name.empty() && (name.front() == '/' || name.front() == '\\');
    Lookup lookup;
    lookup.folders[0] = from_root ? &root : &directory_;
    lookup.folder_count = 1;
    lookup.fault = file.open(directory_, name);
    if (lookup.fault != FileFault::not_found || fallback_directory_.empty() || from_root) return lookup;
    lookup.folders[1] = &fallback_directory_;
    lookup.folder_count = 2;
    const FileFault fallback_fault = file.open(fallback_directory_, name);
    // A data folder that is missing, or lacks the name, leaves the name not found.
    lookup.fault = fallback_fault == FileFault::path_not_found ? FileFault::not_found : fallback_fault;
    return lookup;
}

void ImageFiles::load_memory_image(std::string_view name, std::uint16_t offset, CallSite site) {
    host::ReadOnlyFile file;
    const Lookup lookup = open_file(file, name);
    if (lookup.fault != FileFault::none) {
        fail_closing(file, error_of(lookup.fault), site, [&] {
            std::vector<std::filesystem::path> folders;
            for (int i = 0; i < lookup.folder_count; ++i) {
                folders.push_back(*lookup.folders[static_cast<std::size_t>(i)]);
            }
            return explain_lookup(name, lookup.fault, folders);
        });
    }
    const std::filesystem::path& folder = *lookup.folders[static_cast<std::size_t>(lookup.folder_count - 1)];
    auto fail_with = [&](int number, const std::function<std::string()>& cause) {
        fail_closing(file, number, site, [&] { return explain_contents(name, folder, cause()); });
    };

    std::array<std::uint8_t, memory_image_header_bytes> header_bytes{};
    const host::ReadOnlyFile::ReadResult header_read = file.read(header_bytes);
    if (header_read.fault != FileFault::none) {
        fail_with(error_of(header_read.fault), [&] { return std::string(words_of(header_read.fault)); });
    }
    if (header_read.bytes < header_bytes.size()) {
        fail_with(error::bad_file_mode, [&] {
            return std::to_string(header_read.bytes) + " bytes, shorter than the 7-byte header of a memory-image file";
        });
    }
    const MemoryImageHeader header = read_memory_image_header(header_bytes);
    if (header.signature != memory_image_signature) {
        fail_with(error::bad_file_mode, [&] {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", header.signature);
            return std::string("not a memory-image file (its first byte is ") + byte + ", not 0xFD)";
        });
    }

    if (header.length > 0) {
        // An image longer than the room left at the offset would be written
        // past the area's end. Nothing of it is written; the image does not
        // fit in the memory it was meant for, so the report is "Out of memory".
        const std::span<std::uint8_t> area = area_bytes(current_area_.area);
        const std::size_t room = offset < area.size() ? area.size() - offset : 0;
        if (header.length > room) {
            fail_with(error::out_of_memory, [&] {
                return "the header gives " + std::to_string(header.length) + " image bytes, more than the " +
                       std::to_string(room) + " bytes of room in the image buffer";
            });
        }
        const host::ReadOnlyFile::ReadResult image_read = file.read(area.subspan(offset, header.length));
        if (image_read.fault != FileFault::none) {
            fail_with(error_of(image_read.fault), [&] { return std::string(words_of(image_read.fault)); });
        }
        if (image_read.bytes < header.length) {
            fail_with(error::bad_file_mode, [&] {
                return "the header gives " + std::to_string(header.length) + " image bytes, but only " +
                       std::to_string(image_read.bytes) + " follow";
            });
        }
    }
    file.close();
    last_loaded_ = LoadedFile{std::string(name), folder, offset};
}

void ImageFiles::explain_block(std::size_t block_offset, const std::function<std::string()>& cause) {
    if (!last_loaded_ || last_loaded_->offset != block_offset) return;
    try {
        failure_.explain(explain_contents(last_loaded_->name, last_loaded_->folder, cause()));
    } catch (const std::bad_alloc&) {
        // No memory for the words: the numbered report still says what failed.
    }
}

void ImageFiles::put_block(std::int16_t x, std::int16_t y, std::size_t block_offset, PutAction action,
                           CallSite site) {
    ScreenState& state = screen_.mutable_state();
    state.graphics_cursor = {x, y};
    if (!state.is_graphics() || !is_put_action(action)) fail(failure_, error::illegal_function_call, site);

    // The header must lie in the buffer before it can be read.
    const std::span<const std::uint8_t> buffer = buffer_.data();
    if (block_offset > buffer.size() || buffer.size() - block_offset < image_block_header_bytes) {
        fail(failure_, error::illegal_function_call, site);
    }
    const std::span<const std::uint8_t> block = buffer.subspan(block_offset);
    const int width = read_word(block, 0);
    const int height = read_word(block, 2);

    // The whole rectangle must lie on the screen: a block is never clipped.
    const bool on_screen = width >= 1 && height >= 1 && x >= 0 && y >= 0 && x + width - 1 < state.info.width_px &&
                           y + height - 1 < state.info.height_px;
    if (!on_screen) {
        explain_block(block_offset, [&] {
            return "its image block of " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels does not fit on the screen of " + std::to_string(state.info.width_px) + " x " +
                   std::to_string(state.info.height_px) + " at " + std::to_string(x) + ", " + std::to_string(y);
        });
        fail(failure_, error::illegal_function_call, site);
    }
    // A block whose rows reach past the buffer's end is refused like one that
    // does not fit on the screen: nothing is read from beyond the buffer.
    const auto width_px = static_cast<std::size_t>(width);
    const auto height_px = static_cast<std::size_t>(height);
    if (image_block_bytes(width_px, height_px) > block.size()) {
        explain_block(block_offset, [&] {
            return "its image block of " + std::to_string(width) + " x " + std::to_string(height) + " pixels needs " +
                   std::to_string(image_block_bytes(width_px, height_px)) + " bytes, more than the " +
                   std::to_string(block.size()) + " the image buffer holds from its start";
        });
        fail(failure_, error::illegal_function_call, site);
    }

    const std::size_t plane_bytes = plane_row_bytes(width_px);
    for (std::size_t r = 0; r < height_px; ++r) {
        const std::uint8_t* row = block.data() + image_block_header_bytes + r * bit_planes * plane_bytes;
        const int screen_y = y + static_cast<int>(r);
        for (std::size_t i = 0; i < width_px; ++i) {
            const int screen_x = x + static_cast<int>(i);
            state.put_pixel(screen_x, screen_y, combine(action, state.pixel(screen_x, screen_y),
                                                        row_pixel(row, plane_bytes, i)));
        }
    }
    state.changed();
}

}  // namespace torveld
