// The class of a failed open or read by its errno value, for the causes that
// no test can make on demand with real files.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "host/files.h"

namespace torveld::host {
namespace {

TEST(FileFaults, TheCausesThatCannotBeMadeOnDemandAreClassedByErrno) {
    struct Case {
        int error_number;
        FileFault on_open;
        FileFault on_read;
    };
    // The causes of a failed open only are a refused read when a read gives them.
    const Case cases[] = {
        {ENOENT, FileFault::not_found, FileFault::read_refused},
        {ENOTDIR, FileFault::path_not_found, FileFault::read_refused},
        {ELOOP, FileFault::path_not_found, FileFault::read_refused},
        {EMFILE, FileFault::too_many_files, FileFault::read_refused},
        {ENFILE, FileFault::too_many_files, FileFault::read_refused},
        {EACCES, FileFault::access_denied, FileFault::read_refused},
        {EPERM, FileFault::access_denied, FileFault::read_refused},
        {ENAMETOOLONG, FileFault::bad_name, FileFault::read_refused},
        {EISDIR, FileFault::access_denied, FileFault::access_denied},
        {EAGAIN, FileFault::locked, FileFault::locked},
        {ENXIO, FileFault::no_such_unit, FileFault::no_such_unit},
        {ENODEV, FileFault::no_such_unit, FileFault::no_such_unit},
        {ENOMEDIUM, FileFault::not_ready, FileFault::not_ready},
        {EMEDIUMTYPE, FileFault::bad_medium, FileFault::bad_medium},
        {EIO, FileFault::device_error, FileFault::device_error},
        {ENOMEM, FileFault::not_found, FileFault::read_refused},
        {EINVAL, FileFault::not_found, FileFault::read_refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.error_number));
        EXPECT_EQ(fault_of_open_errno(c.error_number), c.on_open);
        EXPECT_EQ(fault_of_read_errno(c.error_number), c.on_read);
    }
}

}  // namespace
}  // namespace torveld::host
