#include "services/image_files.h"

namespace torveld {

ImageFiles::ImageFiles(Screen& screen, Failure& failure, std::filesystem::path directory)
    : screen_(screen), failure_(failure), directory_(std::move(directory)) {}

}  // namespace torveld
