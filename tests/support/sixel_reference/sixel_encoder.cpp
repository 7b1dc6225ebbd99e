#include "sixel_reference/sixel_encoder.h"

#include <sixel.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace torveld::platform::terminal {

namespace {

// The header of every block handed to libsixel: the list of live blocks,
// and a size that keeps the block after it aligned for any type.
struct alignas(std::max_align_t) BlockHeader {
    BlockHeader* previous;
    BlockHeader* next;
    std::size_t size;
};

// Everything one encoding holds while libsixel runs. Only plain data: the
// jump out of libsixel skips no destructor.
struct SixelJob {
    SixelAllocate allocate = nullptr;
    BlockHeader* blocks = nullptr;  // the live blocks, newest first
    std::jmp_buf escape{};
    std::string* out = nullptr;
    sixel_allocator_t* allocator = nullptr;
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    SIXELSTATUS status = SIXEL_OK;
};

// libsixel's allocation callbacks take no context of their own: the job
// being encoded on this thread is found here, for the length of one call of
// encode_guarded.
thread_local SixelJob* current_job = nullptr;

[[noreturn]] void abandon(SixelJob& job) { std::longjmp(job.escape, 1); }

void link(SixelJob& job, BlockHeader* block) {
    block->previous = nullptr;
    block->next = job.blocks;
    if (job.blocks != nullptr) job.blocks->previous = block;
    job.blocks = block;
}

void unlink(SixelJob& job, BlockHeader* block) {
    if (block->previous != nullptr) block->previous->next = block->next;
    else job.blocks = block->next;
    if (block->next != nullptr) block->next->previous = block->previous;
}

BlockHeader* header_of(void* payload) { return static_cast<BlockHeader*>(payload) - 1; }

void* sixel_malloc(std::size_t size) {
    SixelJob& job = *current_job;
    if (size > SIZE_MAX - sizeof(BlockHeader)) abandon(job);
    auto* block = static_cast<BlockHeader*>(job.allocate(sizeof(BlockHeader) + size));
    if (block == nullptr) abandon(job);
    block->size = size;
    link(job, block);
    return block + 1;
}

void* sixel_calloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > SIZE_MAX / size) abandon(*current_job);
    void* payload = sixel_malloc(count * size);
    std::memset(payload, 0, count * size);
    return payload;
}

void sixel_free(void* payload) {
    if (payload == nullptr) return;
    BlockHeader* block = header_of(payload);
    unlink(*current_job, block);
    std::free(block);
}

void* sixel_realloc(void* payload, std::size_t size) {
    if (payload == nullptr) return sixel_malloc(size);
    void* moved = sixel_malloc(size);
    std::memcpy(moved, payload, std::min(size, header_of(payload)->size));
    sixel_free(payload);
    return moved;
}

// libsixel's output callback. A string that cannot grow abandons the
// encoding, outside the handler: the jump must not leave a catch block.
int append_packet(char* data, int size, void* priv) {
    auto& job = *static_cast<SixelJob*>(priv);
    bool appended = true;
    try {
        job.out->append(data, static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    if (!appended) abandon(job);
    return size;
}

// The libsixel part of encoding: false when it was abandoned for want of
// memory, libsixel's status in job.status otherwise. Nothing here has a
// destructor that the jump back could skip.
bool encode_guarded(SixelJob& job, const SixelImage& image, unsigned char* pixels, unsigned char* registers) {
    if (setjmp(job.escape) != 0) return false;
    job.status = sixel_allocator_new(&job.allocator, sixel_malloc, sixel_calloc, sixel_realloc, sixel_free);
    if (SIXEL_SUCCEEDED(job.status)) job.status = sixel_output_new(&job.output, append_packet, &job, job.allocator);
    if (SIXEL_SUCCEEDED(job.status)) {
        job.status = sixel_dither_new(&job.dither, static_cast<int>(image.registers.size()), job.allocator);
    }
    if (SIXEL_SUCCEEDED(job.status)) {
        sixel_dither_set_palette(job.dither, registers);
        sixel_dither_set_pixelformat(job.dither, SIXEL_PIXELFORMAT_PAL8);
        job.status = sixel_encode(pixels, image.width_px, image.height_px, 8, job.dither, job.output);
    }
    if (job.dither != nullptr) sixel_dither_unref(job.dither);
    if (job.output != nullptr) sixel_output_unref(job.output);
    if (job.allocator != nullptr) sixel_allocator_unref(job.allocator);
    job.dither = nullptr;
    job.output = nullptr;
    job.allocator = nullptr;
    return true;
}

void free_every_block(SixelJob& job) {
    while (job.blocks != nullptr) {
        BlockHeader* block = job.blocks;
        job.blocks = block->next;
        std::free(block);
    }
}

// libsixel starts a picture less than six rows high with a Graphics Next
// Line, which would draw it six rows lower than its place. The '-' before
// the first band is taken out: it follows the raster attributes and the
// register definitions, which hold only digits, '"', '#' and ';'.
void drop_next_line_before_first_band(std::string& out, std::size_t from) {
    const std::size_t q = out.find('q', from);
    if (q == std::string::npos) return;
    const std::size_t body = out.find_first_not_of("0123456789;#\"", q + 1);
    if (body != std::string::npos && out[body] == '-') out.erase(body, 1);
}

bool is_whole(const SixelImage& image) {
    if (image.width_px <= 0 || image.height_px <= 0 || image.registers.empty() ||
        image.registers.size() > static_cast<std::size_t>(max_sixel_registers)) {
        return false;
    }
    if (image.pixels.size() != static_cast<std::size_t>(image.width_px) * static_cast<std::size_t>(image.height_px)) {
        return false;
    }
    return *std::max_element(image.pixels.begin(), image.pixels.end()) < image.registers.size();
}

}  // namespace

void append_sixels(std::string& out, const SixelImage& image, SixelAllocate allocate) {
    if (!is_whole(image)) throw PictureError("cannot encode a sixel picture whose pixels do not fill its size");
    // libsixel only reads the pixels of a picture in registers already; its
    // interface is not const-correct.
    auto* pixels = const_cast<unsigned char*>(image.pixels.data());
    std::vector<unsigned char> registers;
    registers.reserve(image.registers.size() * 3);
    for (const Rgb c : image.registers) registers.insert(registers.end(), {c.r, c.g, c.b});
    const std::size_t kept = out.size();
    SixelJob job;
    job.allocate = allocate != nullptr ? allocate : std::malloc;
    job.out = &out;
    SixelJob* const outer = current_job;
    current_job = &job;
    const bool finished = encode_guarded(job, image, pixels, registers.data());
    current_job = outer;
    free_every_block(job);
    if (!finished || SIXEL_FAILED(job.status)) {
        out.resize(kept);
        throw PictureError(finished ? "cannot encode the picture as sixels"
                                    : "cannot encode the picture as sixels: out of memory");
    }
    if (image.height_px < sixel_rows) drop_next_line_before_first_band(out, kept);
}

}  // namespace torveld::platform::terminal
