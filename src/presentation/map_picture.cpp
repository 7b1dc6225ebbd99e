#include "presentation/presentation.h"

namespace torveld {

void draw_map_picture(Services& /*sv*/) {}

}  // namespace torveld
