#include "backends/terminal/picture_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace torveld::platform::terminal {

namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;

// Memory for `bytes`: below a huge page, as any; else aligned to huge pages
// and advised to be made of them (where the kernel has none, or will not,
// it is made of small pages as before).
void* take(std::size_t bytes) {
    if (bytes < huge_page) return std::malloc(std::max<std::size_t>(bytes, 1));
    const std::size_t rounded = (bytes + huge_page - 1) / huge_page * huge_page;
    void* p = std::aligned_alloc(huge_page, rounded);
    if (p != nullptr) madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

}  // namespace

void PictureStore::Free::operator()(std::uint32_t* p) const { std::free(p); }

PictureStore::PictureStore(std::size_t words) : size_(words) {
    if (words > SIZE_MAX / sizeof(std::uint32_t)) throw std::bad_alloc();
    void* p = take(words * sizeof(std::uint32_t));
    if (p == nullptr) throw std::bad_alloc();
    words_.reset(static_cast<std::uint32_t*>(p));
}

PictureStore::PictureStore(const PictureStore& other) : PictureStore(other.size_) {
    std::copy(other.data(), other.data() + other.size_, data());
}

PictureStore& PictureStore::operator=(const PictureStore& other) {
    if (this != &other) *this = PictureStore(other);
    return *this;
}

}  // namespace torveld::platform::terminal
