// The table of the messages a failure report can give.
#include <gtest/gtest.h>

#include <set>

#include "services/message_table.h"

namespace torveld {
namespace {

TEST(MessageTable, HasAllRowsWithUniqueCodesAndFallsBackToUnprintable) {
    const MessageTable table;
    EXPECT_EQ(table.rows().size(), 73u);
    std::set<ErrorCode> codes;
    for (const MessageRow& row : table.rows()) codes.insert(row.code);
    EXPECT_EQ(codes.size(), 73u);
    EXPECT_EQ(table.lookup(error_code(0x10, 53)), "File not found");
    EXPECT_EQ(table.lookup(error_code(0x10, 75)), "Path/File access error");
    EXPECT_EQ(table.lookup(error_code(0x80, 7)), "Hit any key to return to system");
    EXPECT_EQ(table.lookup(error_code(0x9A, 4)), "R6004\r\n- DOS 2.10 or later required");
    EXPECT_EQ(table.lookup(error_code(0x10, 1)), "Unprintable error");
    EXPECT_EQ(table.lookup(error_code(0x42, 5)), "Unprintable error");
}

}  // namespace
}  // namespace torveld
