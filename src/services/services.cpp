#include "services/services.h"

namespace torveld {

Services::Services(platform::Platform& platform, const ServiceOptions& options)
    : termination(platform, screen, keyboard, display, options.output_fd),
      screen(termination),
      display(platform, screen),
      keyboard(platform),
      clock(platform),
      drawing(screen, termination, options.fill_queue_capacity),
      images(screen, termination, options.directory, options.data_directory) {}

}  // namespace torveld
