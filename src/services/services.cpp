#include "services/services.h"

namespace torveld {

Services::Services(platform::Platform& platform, const ServiceOptions& options)
    : termination(platform, screen, keyboard, display),
      screen(termination),
      display(platform, screen),
      keyboard(platform, display),
      clock(platform),
      drawing(screen, termination, options.fill_queue_capacity),
      images(screen, termination, options.directory, options.data_directory) {}

}  // namespace torveld
