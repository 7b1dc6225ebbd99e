// Reading a disk file by name: our stand-in for the PC's file services. A name
// is resolved the way the PC resolved it (letters of either case find the same
// file, '\' and '/' both separate directories, device names are not files), and
// every failure comes back as the PC would have classed its cause. No system
// header appears here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace torveld::host {

// Why a file could not be opened or read.
enum class FileFault {
    none,
    empty_name,      // the name is empty
    bad_name,        // a wildcard, a control character or another character names may not hold; too long
    device_name,     // the name is that of a device (console, printer, FIFO, socket), not a disk file
    no_such_unit,    // a drive or unit that does not exist; a directory that cannot be read to complete the name
    not_found,       // no file of that name, and any open failure without a better class
    broken_link,     // the name is a symbolic link to nothing: there is an entry, but no file
    path_not_found,  // a directory on the way to the file does not exist or is not a directory
    too_many_files,  // no file handle is free
    locked,          // another program holds the file locked against reading
    access_denied,   // access refused for any other reason, for example the name is a directory's
    not_ready,       // the drive holds no medium
    bad_medium,      // the medium is of a type the drive cannot read
    device_error,    // any other failure of the device
    read_refused,    // a read refused without a device failure
};

// The class of a failed open() or read() by its errno value.
FileFault fault_of_open_errno(int error_number);
FileFault fault_of_read_errno(int error_number);

// Whether a final name component is one of the PC's device names (CON, PRN,
// AUX, NUL, CLOCK$, COM1 to COM9, LPT1 to LPT9), in any case, with or without
// an extension.
bool is_device_name(std::string_view component);

// Why the entry name in directory (taken as it is, without the case-blind
// search) cannot be read, in a few words: "it is a folder", "it is a symbolic
// link in a loop", "no permission to read it"; empty when it cannot be told
// (the entry is gone, or reads now).
std::string access_denial(const std::filesystem::path& directory, std::string_view name);

// One file opened for reading. Closed by close() or, at the latest, when the
// object goes.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile() { close(); }

    // Opens the file that name (in the PC character set) names, relative to
    // directory; a name that starts with '\' or '/' starts at the root, as on
    // the PC. Bytes above 127 are looked up as they stand. The exact name is
    // tried first; when no entry has it, the entry whose name equals it
    // ignoring the case of ASCII letters is taken, the first in byte order
    // when several do (for each directory on the way too). A directory that
    // cannot be read for that search is no_such_unit, a drive letter ("A:")
    // too, since there are no drives. Only a regular file opens; anything else
    // is refused before it is read. A symbolic link is followed; one that
    // leads nowhere is broken_link, one that leads round in a loop is
    // access_denied (a loop among the directories on the way is
    // path_not_found). The file is held with a shared lock, so a
    // program that holds or takes an exclusive one is kept out (locked).
    // Memory that runs out on the way throws std::bad_alloc.
    [[nodiscard]] FileFault open(const std::filesystem::path& directory, std::string_view name);

    // Reads up to into.size() bytes, fewer only at the end of the file.
    struct ReadResult {
        FileFault fault = FileFault::none;
        std::size_t bytes = 0;  // bytes that arrived, also when the read failed part way
    };
    [[nodiscard]] ReadResult read(std::span<std::uint8_t> into);

    // Safe to call more than once.
    void close();

    [[nodiscard]] bool is_open() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace torveld::host
