#include "scaling/nearest_scale.h"

#include <algorithm>

namespace torveld::scaling {

std::vector<int> nearest_sources(int source_px, int destination_px) {
    std::vector<int> sources(static_cast<std::size_t>(std::max(destination_px, 0)));
    if (source_px <= 0 || destination_px <= 0) return sources;
    const auto source = static_cast<std::uint64_t>(source_px);
    const auto destination = static_cast<std::uint64_t>(destination_px);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // The centre of window pixel i is at (i + 1/2) * source / destination.
        const std::uint64_t index = (2 * i + 1) * source / (2 * destination);
        sources[i] = std::min(static_cast<int>(index), source_px - 1);
    }
    return sources;
}

}  // namespace torveld::scaling
