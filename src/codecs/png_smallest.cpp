#include "codecs/png_smallest.h"

#include <libdeflate.h>
#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace torveld::codecs {

namespace {

// libdeflate's strongest level, its near-optimal parser: some 30 to 40 ms
// for a screen of the show, where zlib's strongest takes 15 ms for some 9 %
// more bytes.
constexpr int strongest_level = 12;

// libdeflate's strongest level keeps some 2 MiB of tables for a screen while
// it compresses. Through malloc they would stay in the heap once freed (glibc
// takes a large block that was freed as the size to keep in the heap from
// then on), so each picture's tables are mapped and unmapped as a whole; the
// size is kept before the block.
constexpr std::size_t mapped_header = 64;

void* map_memory(std::size_t size) {
    void* mapped = ::mmap(nullptr, size + mapped_header, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    *static_cast<std::size_t*>(mapped) = size + mapped_header;
    return static_cast<std::byte*>(mapped) + mapped_header;
}

void unmap_memory(void* memory) {
    if (memory == nullptr) return;
    void* mapped = static_cast<std::byte*>(memory) - mapped_header;
    ::munmap(mapped, *static_cast<std::size_t*>(mapped));
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

Compressor compressor(int level) {
    // libdeflate's allocator is its own, set once, before its first use; this
    // file is its only user.
    static std::once_flag allocator_set;
    std::call_once(allocator_set, [] { libdeflate_set_memory_allocator(map_memory, unmap_memory); });
    Compressor made(libdeflate_alloc_compressor(level));
    if (made == nullptr) throw std::runtime_error("out of memory");
    return made;
}

std::vector<std::uint8_t> zlib_stream(libdeflate_compressor& with, const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(&with, raw.size()));
    const std::size_t size = libdeflate_zlib_compress(&with, raw.data(), raw.size(), out.data(), out.size());
    // The bound always holds the stream; a size of nought would be a fault.
    if (size == 0) throw std::runtime_error("the compressor gave no stream");
    out.resize(size);
    return out;
}

// The fewest bits a pixel that hold `count` palette entries.
int fewest_bits(std::size_t count) {
    if (count <= 2) return 1;
    if (count <= 4) return 2;
    return 4;
}

// Packs a row's palette entries at `bits` a pixel, the left one highest.
void pack_row(const std::uint8_t* entries, std::size_t width, int bits, std::uint8_t* to) {
    const std::size_t per_byte = static_cast<std::size_t>(8 / bits);
    for (std::size_t x = 0; x < width; ++x) {
        const int shift = 8 - bits * (1 + static_cast<int>(x % per_byte));
        to[x / per_byte] |= static_cast<std::uint8_t>(entries[x] << shift);
    }
}

}  // namespace

SmallestPng smallest_png(int width_px, int height_px, const std::array<platform::Rgb, 16>& palette,
                         const PngNumberRow& row) {
    SmallestPng png;
    const auto width = static_cast<std::size_t>(width_px);
    std::vector<std::uint8_t> numbers(width);
    // Each colour shown gets the next entry as it first appears; two colour
    // numbers of the same colour share one.
    std::array<std::uint8_t, 16> entry_of{};
    std::array<bool, 16> seen{};
    for (int y = 0; y < height_px; ++y) {
        row(y, numbers.data());
        for (const std::uint8_t n : numbers) {
            if (seen[n]) continue;
            seen[n] = true;
            std::size_t same = 0;
            while (same < png.palette.size() && !(png.palette[same] == palette[n])) ++same;
            if (same == png.palette.size()) png.palette.push_back(palette[n]);
            entry_of[n] = static_cast<std::uint8_t>(same);
        }
    }
    // The fewest bits: a byte a pixel lets repeats begin at any pixel, but
    // on the show's screens it is smaller by at most 2 % and only at this
    // level, for twice the time. Each row follows its filter byte, none (on
    // pictures of few colours a filter only hides the repeats).
    png.bit_depth = fewest_bits(png.palette.size());
    const std::size_t row_bytes = (width * static_cast<std::size_t>(png.bit_depth) + 7) / 8;
    std::vector<std::uint8_t> raw((row_bytes + 1) * static_cast<std::size_t>(height_px), 0);
    for (int y = 0; y < height_px; ++y) {
        row(y, numbers.data());
        for (std::uint8_t& n : numbers) n = entry_of[n];
        pack_row(numbers.data(), width, png.bit_depth, raw.data() + static_cast<std::size_t>(y) * (row_bytes + 1) + 1);
    }
    const Compressor strongest = compressor(strongest_level);
    png.idat = zlib_stream(*strongest, raw);
    return png;
}

}  // namespace torveld::codecs
