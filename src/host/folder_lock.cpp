#include "host/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "host/retry_interrupted.h"

namespace torveld::host {

FolderLock::FolderLock(const std::filesystem::path& folder) {
    fd_ = retry_interrupted([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd_ < 0) throw std::system_error(errno, std::generic_category());
    if (retry_interrupted([&] { return ::flock(fd_, LOCK_EX | LOCK_NB); }) != 0) {
        const int error_number = errno;
        ::close(fd_);
        throw std::system_error(error_number, std::generic_category());
    }
}

FolderLock::~FolderLock() { ::close(fd_); }

}  // namespace torveld::host
