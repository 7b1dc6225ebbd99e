// How the program ends. end_program and report_fatal_error run the closing
// steps in full and then throw ProgramExit; the program's main function (or a
// test that runs the show in-process) catches it and takes the exit status.
// Nothing else catches it.
#pragma once

#include "services/exit_status.h"

namespace torveld {

struct ProgramExit {
    int status = exit_status_orderly;
};

}  // namespace torveld
