#include "services/image_file_words.h"

#include <system_error>

#include "host/files.h"

namespace torveld {

using host::FileFault;

std::string_view words_of(FileFault fault) {
    switch (fault) {
        case FileFault::none: break;
        case FileFault::empty_name: return "the name is empty";
        case FileFault::bad_name: return "the name is too long or holds a character that file names may not hold";
        case FileFault::device_name: return "the name is that of a device, a FIFO or a socket, not of a file";
        case FileFault::no_such_unit: return "a drive or a folder that cannot be read";
        case FileFault::not_found: return "no such file";
        case FileFault::broken_link: return "a symbolic link to nothing";
        case FileFault::path_not_found: return "a folder on the way does not exist";
        case FileFault::too_many_files: return "no file descriptor is free";
        case FileFault::locked: return "another program holds it locked";
        case FileFault::access_denied:
            return "it cannot be read (a folder, a symbolic link in a loop, or no permission)";
        case FileFault::not_ready: return "the drive holds no medium";
        case FileFault::bad_medium: return "the medium cannot be read";
        case FileFault::device_error: return "the device failed (input/output error)";
        case FileFault::read_refused: return "the system refused to read it";
    }
    return "no fault";
}

std::string folder_name(const std::filesystem::path& folder) {
    // An empty folder is the current one, as for the lookup itself.
    const std::filesystem::path given = folder.empty() ? std::filesystem::path(".") : folder;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(given, error);
    if (error) absolute = given;
    std::string name = absolute.lexically_normal().string();
    // "/a/b/." becomes "/a/b/": the root alone keeps its slash.
    if (name.size() > 1 && name.back() == '/') name.pop_back();
    return name;
}

std::string explain_lookup(std::string_view name, FileFault fault, std::span<const std::filesystem::path> folders) {
    std::string words = "the image file '";
    words += name;
    words += "': ";
    // Where the fault can be told apart further, it is: the folder it was
    // met in is the last one looked in.
    const std::string denial = fault == FileFault::access_denied && !folders.empty()
                                   ? host::access_denial(folders.back(), name)
                                   : std::string();
    words += denial.empty() ? words_of(fault) : "it cannot be read: " + denial;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        words += i == 0 ? " (looked for in '" : ", then in '";
        words += folder_name(folders[i]);
        words += '\'';
    }
    if (!folders.empty()) words += ')';
    return words;
}

std::string explain_contents(std::string_view name, const std::filesystem::path& folder, std::string_view cause) {
    std::string words = "the image file '";
    words += name;
    words += "' in '";
    words += folder_name(folder);
    words += "': ";
    words += cause;
    return words;
}

}  // namespace torveld
