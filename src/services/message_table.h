// The texts of the program's reports, one row per ErrorCode: the high byte of
// a code is its group, the low byte its number.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace torveld {

using ErrorCode = std::uint16_t;

// The group of the numbered errors of the services.
inline constexpr std::uint16_t error_group = 0x10;

constexpr ErrorCode error_code(std::uint16_t group, std::uint16_t number) {
    return static_cast<ErrorCode>((group << 8) | (number & 0xFF));
}

inline constexpr ErrorCode unprintable_error = error_code(error_group, 255);

struct MessageRow {
    ErrorCode code;
    std::string_view text;
};

class MessageTable {
public:
    // The text of a code; a code not in the table gets the text of 0x10FF.
    [[nodiscard]] std::string_view lookup(ErrorCode code) const;
    [[nodiscard]] std::span<const MessageRow> rows() const;
};

// Report pieces and prompts, group 0x80.
namespace message {
inline constexpr ErrorCode hit_any_key = error_code(0x80, 7);
inline constexpr ErrorCode in = error_code(0x80, 8);
inline constexpr ErrorCode module = error_code(0x80, 11);
inline constexpr ErrorCode at_address = error_code(0x80, 12);
inline constexpr ErrorCode startup_out_of_memory = error_code(0x98, 2);
}  // namespace message

}  // namespace torveld
