#include "presentation/presentation.h"

namespace torveld {

void show_screenshot_page(Services& /*sv*/) {}

}  // namespace torveld
