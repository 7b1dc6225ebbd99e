#include "presentation/presentation.h"

namespace torveld {

void draw_flag_markers(Services& /*sv*/) {}

}  // namespace torveld
