// What the fuzz targets share: a failure sink that throws instead of ending
// the process, so every input exercises the code up to its first failure and
// the next input starts afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "services/failure.h"

namespace torveld::fuzz {

struct Failed {
    int number;
};

class ThrowingFailure : public Failure {
public:
    [[noreturn]] void report_fatal_error(int number, CallSite) override { throw Failed{number}; }
};

// Reads little-endian values off the front of the fuzzer's input.
class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size) : data_(data, size) {}
    std::uint8_t byte() { return data_.empty() ? 0 : take(1)[0]; }
    std::int16_t int16() {
        const std::uint8_t low = byte();
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (byte() << 8)));
    }
    std::span<const std::uint8_t> rest() { return take(data_.size()); }
    [[nodiscard]] bool empty() const { return data_.empty(); }

private:
    std::span<const std::uint8_t> take(std::size_t n) {
        const std::span<const std::uint8_t> front = data_.first(n);
        data_ = data_.subspan(n);
        return front;
    }
    std::span<const std::uint8_t> data_;
};

}  // namespace torveld::fuzz
