// The class of a failed open or read by its errno value, for the causes that
// no test can make on demand with real files.
#include <gtest/gtest.h>

#include <cerrno>

#include "host/files.h"

namespace torveld::host {
namespace {

TEST(FileFaults, TheCausesThatCannotBeMadeOnDemandAreClassedByErrno) {
    EXPECT_EQ(fault_of_open_errno(ENOENT), FileFault::not_found);
    EXPECT_EQ(fault_of_open_errno(ENOTDIR), FileFault::path_not_found);
    EXPECT_EQ(fault_of_open_errno(EISDIR), FileFault::access_denied);
    EXPECT_EQ(fault_of_open_errno(EPERM), FileFault::access_denied);
    EXPECT_EQ(fault_of_open_errno(ENFILE), FileFault::too_many_files);
    EXPECT_EQ(fault_of_open_errno(EAGAIN), FileFault::locked);
    EXPECT_EQ(fault_of_open_errno(ENXIO), FileFault::no_such_unit);
    EXPECT_EQ(fault_of_open_errno(ENODEV), FileFault::no_such_unit);
    EXPECT_EQ(fault_of_open_errno(ENOMEDIUM), FileFault::not_ready);
    EXPECT_EQ(fault_of_open_errno(EMEDIUMTYPE), FileFault::bad_medium);
    EXPECT_EQ(fault_of_open_errno(EIO), FileFault::device_error);
    EXPECT_EQ(fault_of_open_errno(ENOMEM), FileFault::not_found);
    EXPECT_EQ(fault_of_read_errno(EIO), FileFault::device_error);
    EXPECT_EQ(fault_of_read_errno(ENOMEDIUM), FileFault::not_ready);
    EXPECT_EQ(fault_of_read_errno(EAGAIN), FileFault::locked);
    EXPECT_EQ(fault_of_read_errno(EINVAL), FileFault::read_refused);
}

}  // namespace
}  // namespace torveld::host
