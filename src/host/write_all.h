// Writing a whole byte string to a file descriptor: the program's one write
// loop, for standard output, standard error and the terminal alike. A plain
// POSIX helper with no back end behind it.
#pragma once

#include <string_view>

namespace torveld::host {

inline constexpr int standard_output_fd = 1;
inline constexpr int standard_error_fd = 2;

// Writes every byte, going on after an interrupted write and waiting while a
// non-blocking descriptor is full. False when the descriptor takes no more
// (closed, a pipe without reader, an error): the rest is lost.
bool write_all(int fd, std::string_view bytes);

}  // namespace torveld::host
