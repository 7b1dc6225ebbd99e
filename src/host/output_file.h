// Writing a file the program makes, whole or not at all, and never through
// anything but a regular file:
//
//   - the bytes go into a new file without a name in the target's folder
//     (O_TMPFILE), which the system removes however the program ends, or,
//     on a file system without such files, into a temporary beside the
//     target with an unpredictable name (O_EXCL, O_NOFOLLOW); either way
//     nothing that stands in the folder beforehand can catch them;
//   - every write and the flush to disk are checked; a failure removes the
//     temporary and leaves an earlier file of the target's name as it was;
//   - only then is the file given the target's name: the unnamed one is
//     linked under a fresh temporary name and renamed over the target with
//     every signal held back for those calls, so that no signal that ends the
//     program leaves a temporary behind. A named temporary, where the file
//     system lacks unnamed files (FUSE, some network file systems), holds the
//     signals back for its whole life, from its creation to its rename or its
//     removal: a signal that would end the program waits those few calls.
//     Only SIGKILL, which nothing can hold, may still leave one.
//
// A target that exists and is not a regular file (a symbolic link, which is
// never followed, a FIFO, a device, a directory, a socket) is refused, both
// before the temporary is made and again just before the rename. The folder
// is resolved once, when the file is opened; only the last component of the
// target is guarded. No system header appears here.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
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

// A signal mask as the system keeps it, opaque here (no system header).
struct SignalMask {
    alignas(8) unsigned char bytes[128];
};

// Throws OutputFileError when target exists and is not a regular file, or
// when its folder cannot be looked into; a missing target passes. A symbolic
// link in the last component is looked at, not followed.
void check_output_target(const std::filesystem::path& target);

// The temporary of one output file, open for writing until it is committed or
// goes. Not committed, it is removed.
// How an output file's temporary is made.
struct OutputFileOptions {
    // False: a named temporary even where the file system has unnamed files,
    // as on one that lacks them.
    bool unnamed_allowed = true;
};

class OutputFile {
public:
    // Checks the target (check_output_target) and creates the temporary in
    // its folder, unnamed where the file system allows. Throws
    // OutputFileError.
    explicit OutputFile(std::filesystem::path target, OutputFileOptions options = {})
        : OutputFile(std::move(target), true, {}, options) {}

    // A temporary in folder that only commit_as_new() puts in place, under a
    // name that is free then: no name is looked at beforehand. A failure to
    // make or write it names planned_name in the folder, the first name it
    // is meant to take (the folder alone when none is given).
    static OutputFile for_new_name(const std::filesystem::path& folder, std::string_view planned_name = {},
                                   OutputFileOptions options = {}) {
        return OutputFile(folder, false, planned_name, options);
    }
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
    // file, a link, a FIFO) is ever replaced or followed; an unnamed file
    // takes that name at once, without a temporary one. Returns false, the
    // temporary kept for another name, when the name is taken; true once
    // committed.
    [[nodiscard]] bool commit_as_new(std::string_view file_name);

    [[nodiscard]] const std::filesystem::path& target() const { return target_; }

private:
    // With check_target false, target is the folder itself.
    OutputFile(std::filesystem::path target, bool check_target, std::string_view planned_name,
               OutputFileOptions options);
    void make_named_temporary();
    // The temporary's name is gone or is the target's: the signals held for
    // it are let go.
    void forget_temporary_name();
    [[noreturn]] void fail(const std::filesystem::path& path, const std::string& cause, int error_number);
    void finish_writing();
    void remove_temporary();
    // Links the unnamed file over the target, by way of a temporary name.
    void put_unnamed_in_place();
    void close_unnamed();

    std::filesystem::path target_;  // the folder itself for a new name
    std::filesystem::path shown_;   // what a failure to write names
    std::string name_;            // the target's last component; empty for a new name
    std::string temporary_name_;  // in the folder, while the temporary exists
    int folder_fd_ = -1;
    int fd_ = -1;
    bool unnamed_ = false;  // fd_ is a file without a name (O_TMPFILE)
    bool flushed_ = false;  // an unnamed file's bytes are on the disk
    // The signal mask before a named temporary held the signals back, while
    // they are held.
    std::optional<SignalMask> held_mask_;
};

// Writes bytes as the whole content of target through an OutputFile.
void write_output_file(const std::filesystem::path& target, std::span<const std::byte> bytes);

}  // namespace torveld::host
