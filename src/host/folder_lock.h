// A folder held by one writer at a time: an advisory lock (flock) on the
// folder itself, so that nothing is made in it for the lock, and the lock
// goes with the process however it ends. Two programs that name the same
// folder by different paths (a symbolic link, "..") take the same lock.
#pragma once

#include <filesystem>

namespace torveld::host {

class FolderLock {
public:
    // Takes the lock on the folder without waiting. Throws std::system_error:
    // EWOULDBLOCK when another holds it, or the cause when the folder cannot
    // be opened.
    explicit FolderLock(const std::filesystem::path& folder);
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

private:
    int fd_ = -1;
};

}  // namespace torveld::host
