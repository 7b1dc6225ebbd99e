#include "services/fill_queue.h"

namespace torveld::raster {

static_assert(sizeof(FillEntry) == 8, "the queue's size is documented in entries of 8 bytes");

FillQueue::FillQueue(std::size_t capacity)
    : slots_(std::make_unique<FillEntry[]>(capacity)), capacity_(capacity) {}

bool FillQueue::push(const FillEntry& entry) {
    if (count_ == capacity_) return false;
    std::size_t tail = head_ + count_;
    if (tail >= capacity_) tail -= capacity_;
    slots_[tail] = entry;
    ++count_;
    return true;
}

FillEntry FillQueue::pop() {
    const FillEntry entry = slots_[head_];
    if (++head_ == capacity_) head_ = 0;
    --count_;
    return entry;
}

void FillQueue::clear() {
    head_ = 0;
    count_ = 0;
}

}  // namespace torveld::raster
