/*
 * Takes a picture's words from malloc and gives them back with free; a failed allocation surfaces
 * as std::bad_alloc.
 */
#include "backends/terminal/picture_store.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace torveld::platform::terminal {

namespace {

// Memory for `bytes`, not cleared.
void* take(std::size_t bytes) { return std::malloc(std::max<std::size_t>(bytes, 1)); }

}  // namespace

void PictureStore::Free::operator()(std::uint32_t* p) const { std::free(p); }

PictureStore::PictureStore(std::size_t words) : size_(words) {
    if (words > SIZE_MAX / sizeof(std::uint32_t)) throw std::bad_alloc();
    void* p = take(words * sizeof(std::uint32_t));
    // take asks for at least one byte, so null means failure even for zero words.
    if (p == nullptr) throw std::bad_alloc();
    words_.reset(static_cast<std::uint32_t*>(p));
}

PictureStore::PictureStore(const PictureStore& other) : PictureStore(other.size_) {
    std::copy(other.data(), other.data() + other.size_, data());
}

PictureStore& PictureStore::operator=(const PictureStore& other) {
    // The copy is complete before it is moved in, so a throw leaves this store unchanged.
    if (this != &other) *this = PictureStore(other);
    return *this;
}

}  // namespace torveld::platform::terminal
