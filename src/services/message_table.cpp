#include "services/message_table.h"

#include <algorithm>
#include <array>

namespace torveld {

namespace {

constexpr ErrorCode e(std::uint16_t number) { return error_code(error_group, number); }

constexpr std::array<MessageRow, 73> table{{
    // Group 0x10: the numbered errors.
    {e(2), "Syntax error"},
    {e(3), "RETURN without GOSUB"},
    {e(4), "Out of DATA"},
    {e(5), "Illegal function call"},
    {e(6), "Overflow"},
    {e(7), "Out of memory"},
    {e(9), "Subscript out of range"},
    {e(10), "Duplicate definition"},
    {e(11), "Division by zero"},
    {e(13), "Type mismatch"},
    {e(14), "Out of string space"},
    {e(16), "String formula too complex"},
    {e(19), "No RESUME"},
    {e(20), "RESUME without error"},
    {e(24), "Device timeout"},
    {e(25), "Device fault"},
    {e(27), "Out of paper"},
    {e(40), "Variable required"},
    {e(50), "FIELD overflow"},
    {e(51), "Internal error"},
    {e(52), "Bad file name or number"},
    {e(53), "File not found"},
    {e(54), "Bad file mode"},
    {e(55), "File already open"},
    {e(56), "FIELD statement active"},
    {e(57), "Device I/O error"},
    {e(58), "File already exists"},
    {e(59), "Bad record length"},
    {e(61), "Disk full"},
    {e(62), "Input past end of file"},
    {e(63), "Bad record number"},
    {e(64), "Bad file name"},
    {e(67), "Too many files"},
    {e(68), "Device unavailable"},
    {e(69), "Communication-buffer overflow"},
    {e(70), "Permission denied"},
    {e(71), "Disk not ready"},
    {e(72), "Disk-media error"},
    {e(73), "Feature unavailable"},
    {e(74), "Rename across disks"},
    {e(75), "Path/File access error"},
    {e(76), "Path not found"},
    {e(80), "Feature removed"},
    {e(255), "Unprintable error"},
    // Group 0x80: report pieces and prompts.
    {error_code(0x80, 0), "Redo from start"},
    {error_code(0x80, 1), "Bytes free"},
    {error_code(0x80, 6), "Random-number seed (-32768 to 32767)"},
    {error_code(0x80, 7), "Hit any key to return to system"},
    {error_code(0x80, 8), " in "},
    {error_code(0x80, 9), " of "},
    {error_code(0x80, 10), "line "},
    {error_code(0x80, 11), "module "},
    {error_code(0x80, 12), " at address "},
    {error_code(0x80, 13), "*Break*"},
    // Group 0x90.
    {error_code(0x90, 0), "String space corrupt"},
    {error_code(0x90, 6), "STOP"},
    {error_code(0x90, 7), "Out of stack space"},
    // Group 0x94.
    {error_code(0x94, 0), "No line number in "},
    // Group 0x98: start-up failures.
    {error_code(0x98, 1), "Error during run-time initialization"},
    {error_code(0x98, 2), "Out of memory"},
    {error_code(0x98, 3), "DOS memory-arena error"},
    {error_code(0x98, 4), "Far heap corrupt"},
    // Group 0x9A: internal checks.
    {error_code(0x9A, 0), "R6000\r\n- stack overflow\r\n"},
    {error_code(0x9A, 2), "R6002\r\n- floating point not loaded\r\n"},
    {error_code(0x9A, 3), "R6003\r\n- integer divide by 0\r\n"},
    {error_code(0x9A, 4), "R6004\r\n- DOS 2.10 or later required"},
    {error_code(0x9A, 8), "R6008\r\n- not enough space for arguments\r\n"},
    {error_code(0x9A, 9), "R6009\r\n- not enough space for environment\r\n"},
    {error_code(0x9A, 12), "R6012\r\n- illegal near pointer use\r\n"},
    {error_code(0x9A, 13), "R6013\r\n- illegal far pointer use\r\n"},
    {error_code(0x9A, 14), "R6014\r\n- control-BREAK encountered\r\n"},
    {error_code(0x9A, 15), "R6015\r\n- unexpected interrupt\r\n"},
    {error_code(0x9A, 255), "\r\nrun-time error "},
}};

}  // namespace

std::string_view MessageTable::lookup(ErrorCode code) const {
    const auto* row = std::find_if(table.begin(), table.end(), [code](const MessageRow& r) { return r.code == code; });
    if (row != table.end()) return row->text;
    return lookup(unprintable_error);
}

std::span<const MessageRow> MessageTable::rows() const { return table; }

}  // namespace torveld
