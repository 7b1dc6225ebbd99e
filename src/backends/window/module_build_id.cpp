/*
 * Finds a build ID by reading the ELF structures straight from the file's bytes. The path is
 * opened once, its header is checked, and then the program headers are walked in order; the
 * contents of each note segment small enough to read are searched until one yields an ID. Failures
 * along the way come back as an empty string, so a caller cannot tell an unreadable file from one
 * without an ID.
 */
#include "backends/window/module_build_id.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "host/retry_interrupted.h"

namespace torveld::platform::window {

namespace {

// The most bytes of notes read from one segment: a build ID's note is a few
// dozen.
constexpr std::size_t most_note_bytes = 64 * 1024;
constexpr Elf64_Half most_segments = 256;

// True means all `size` bytes were filled: a short read is continued from where it stopped, and
// end of file counts as failure just as an error does.
bool read_at(int fd, void* into, std::size_t size, off_t offset) {
    auto* bytes = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = host::retry_interrupted([&] { return ::pread(fd, bytes + done, size - done, offset + static_cast<off_t>(done)); });
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::size_t aligned(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// The build ID among the notes of one segment.
std::string build_id_in(const std::vector<char>& notes, std::size_t alignment) {
    std::size_t at = 0;
    while (at + sizeof(Elf64_Nhdr) <= notes.size()) {
        Elf64_Nhdr note{};
        std::memcpy(&note, notes.data() + at, sizeof note);
        const std::size_t name_at = at + sizeof note;
        const std::size_t description_at = name_at + aligned(note.n_namesz, alignment);
        const std::size_t next = description_at + aligned(note.n_descsz, alignment);
        // With alignment 4, a note at 0 with a 4-byte name and a 20-byte description has its
        // description at 16 and the next note at 36. The sizes come from the file, so both ends
        // are checked before any byte is used, and `next` must advance or the loop would not end.
        if (description_at > notes.size() || next > notes.size() || next <= at) return {};
        // The length 4 counts the name's terminating zero, which memcmp compares too.
        if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(notes.data() + name_at, "GNU", 4) == 0 &&
            note.n_descsz > 0) {
            static constexpr char digits[] = "0123456789abcdef";
            std::string id;
            for (std::size_t i = 0; i < note.n_descsz; ++i) {
                const auto byte = static_cast<unsigned char>(notes[description_at + i]);
                id += digits[byte >> 4];
                id += digits[byte & 15];
            }
            return id;
        }
        at = next;
    }
    return {};
}

std::string build_id_of(int fd) {
    struct stat about {};
    if (::fstat(fd, &about) != 0 || !S_ISREG(about.st_mode)) return {};
    Elf64_Ehdr header{};
    if (!read_at(fd, &header, sizeof header, 0)) return {};
    constexpr unsigned char own_data = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    // The structures are used as read, with no byte swapping, and the loop below steps by
    // sizeof(Elf64_Phdr), so any other layout is turned away here.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != own_data || header.e_phentsize != sizeof(Elf64_Phdr) ||
        header.e_phnum > most_segments) {
        return {};
    }
    for (Elf64_Half i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        if (!read_at(fd, &segment, sizeof segment, static_cast<off_t>(header.e_phoff + i * sizeof segment))) return {};
        // An oversized segment is passed over before memory is allocated for it, and the search
        // goes on; a failed read ends it.
        if (segment.p_type != PT_NOTE || segment.p_filesz == 0 || segment.p_filesz > most_note_bytes) continue;
        std::vector<char> notes(segment.p_filesz);
        if (!read_at(fd, notes.data(), notes.size(), static_cast<off_t>(segment.p_offset))) return {};
        if (std::string id = build_id_in(notes, segment.p_align == 8 ? 8 : 4); !id.empty()) return id;
    }
    return {};
}

}  // namespace

std::string elf_build_id(const std::filesystem::path& path) {
    // Not blocking on a FIFO that stands where the file should be.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {};
    std::string id = build_id_of(fd);
    ::close(fd);
    return id;
}

}  // namespace torveld::platform::window
