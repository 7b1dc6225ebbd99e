// The flood fill's pending work: painted stretches of rows in a fixed-size
// first-in, first-out queue whose storage is set aside once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace torveld::raster {

// A painted stretch of one row, columns left to right, and the direction
// (-1 up, +1 down) of the row next to it that still has to be examined under
// those columns.
struct FillEntry {
    std::int16_t row = 0;
    std::int16_t left = 0;
    std::int16_t right = 0;
    std::int8_t direction = 0;
};

// A ring of fill entries whose storage is set aside once, when it is made.
class FillQueue {
public:
    explicit FillQueue(std::size_t capacity);

    [[nodiscard]] std::size_t capacity() const { return capacity_; }
    [[nodiscard]] bool empty() const { return count_ == 0; }

    // Appends at the tail; false, and nothing appended, when the queue is full.
    [[nodiscard]] bool push(const FillEntry& entry);
    // Takes the entry at the head; the queue must not be empty.
    FillEntry pop();
    void clear();

private:
    std::unique_ptr<FillEntry[]> slots_;
    std::size_t capacity_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace torveld::raster
