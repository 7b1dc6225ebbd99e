// The memory of a scaled picture's colours (some 13 MiB at 300 x 100 cells),
// not cleared when it is taken: the picture writes every word as soon as it
// is made, and clearing them first touched every page twice. (Huge pages,
// asked for with madvise, cost more: the kernel compacts memory to make them
// at the first write, some 20 ms of system time a picture.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

namespace torveld::platform::terminal {

class PictureStore {
public:
    PictureStore() = default;
    // `words` words of no particular value. Throws std::bad_alloc.
    explicit PictureStore(std::size_t words);
    PictureStore(const PictureStore& other);
    PictureStore& operator=(const PictureStore& other);
    // A store moved from holds nothing.
    PictureStore(PictureStore&& other) noexcept
        : words_(std::move(other.words_)), size_(std::exchange(other.size_, 0)) {}
    PictureStore& operator=(PictureStore&& other) noexcept {
        words_ = std::move(other.words_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }
    ~PictureStore() = default;

    [[nodiscard]] std::uint32_t* data() { return words_.get(); }
    [[nodiscard]] const std::uint32_t* data() const { return words_.get(); }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] std::span<const std::uint32_t> words() const { return {words_.get(), size_}; }

private:
    struct Free {
        void operator()(std::uint32_t* p) const;
    };
    std::unique_ptr<std::uint32_t[], Free> words_;
    std::size_t size_ = 0;
};

}  // namespace torveld::platform::terminal
