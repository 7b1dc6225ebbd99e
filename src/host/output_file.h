// Writing a file the program makes, whole or not at all, and never through
// anything but a regular file:
//
//   - the bytes go into a new temporary beside the target, created with an
//     unpredictable name (O_EXCL, O_NOFOLLOW), so nothing that stands in the
//     folder beforehand can catch them;
//   - every write, the flush to disk and the close are checked; a failure
//     removes the temporary and leaves an earlier file of the target's name as
//     it was;
//   - only then is the temporary renamed into place.
//
// A target that exists and is not a regular file (a symbolic link, which is
// never followed, a FIFO, a device, a directory, a socket) is refused, both
// before the temporary is made and again just before the rename. The folder
// is resolved once, when the file is opened; only the last component of the
// target is guarded. No system header appears here.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace torveld::host {

// A file that could not be written. The message names the target and the
// cause: "out/final.png: is a FIFO, not a regular file; not written",
// "out/final.png: cannot write: No space left on device".
class OutputFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws OutputFileError when target exists and is not a regular file, or
// when its folder cannot be looked into; a missing target passes. A symbolic
// link in the last component is looked at, not followed.
void check_output_target(const std::filesystem::path& target);

// The temporary of one output file, open for writing until it is committed or
// goes. Not committed, it is removed.
class OutputFile {
public:
    // Checks the target (check_output_target) and creates the temporary in
    // its folder. Throws OutputFileError.
    explicit OutputFile(std::filesystem::path target) : OutputFile(std::move(target), true) {}

    // A temporary in folder that only commit_as_new() puts in place, under a
    // name that is free then: no name is looked at beforehand.
    static OutputFile for_new_name(const std::filesystem::path& folder) { return OutputFile(folder, false); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Appends all the bytes or throws OutputFileError; the temporary is then
    // already removed.
    void write(std::span<const std::byte> bytes);

    // Flushes the temporary to disk, closes it and renames it to the target,
    // replacing a regular file of that name. Throws OutputFileError, the
    // temporary removed and the target as it was.
    void commit();

    // Like commit(), but gives the temporary the name file_name in the
    // target's folder only when no entry has that name, so that nothing (a
    // file, a link, a FIFO) is ever replaced or followed. Returns false, the
    // temporary kept for another name, when the name is taken; true once
    // committed.
    [[nodiscard]] bool commit_as_new(std::string_view file_name);

    [[nodiscard]] const std::filesystem::path& target() const { return target_; }

private:
    // With check_target false, target is the folder itself.
    OutputFile(std::filesystem::path target, bool check_target);
    [[noreturn]] void fail(const std::filesystem::path& path, const std::string& cause, int error_number);
    void finish_writing();
    void remove_temporary();

    std::filesystem::path target_;  // the folder itself for a new name
    std::string name_;            // the target's last component; empty for a new name
    std::string temporary_name_;  // in the folder, while the temporary exists
    int folder_fd_ = -1;
    int fd_ = -1;
};

// Writes bytes as the whole content of target through an OutputFile.
void write_output_file(const std::filesystem::path& target, std::span<const std::byte> bytes);

}  // namespace torveld::host
