#include "presentation/presentation.h"

namespace torveld {

void show_map_comments(Services& /*sv*/) {}

}  // namespace torveld
