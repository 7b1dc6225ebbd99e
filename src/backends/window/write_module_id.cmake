# Writes OUTPUT, the source of built_window_module_id(): the build ID of the
# window module at MODULE as READELF reads it, or none when it cannot be read
# (the program then checks the module as it would one of another build).
set(id "")
if(READELF AND EXISTS "${MODULE}")
  execute_process(COMMAND "${READELF}" -n "${MODULE}" OUTPUT_VARIABLE notes ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND notes MATCHES "Build ID: ([0-9a-f]+)")
    set(id "${CMAKE_MATCH_1}")
  endif()
endif()
set(text "// Written by write_module_id.cmake from the window module built beside the program.
#include \"backends/window/module_build_id.h\"

const char* torveld::platform::window::built_window_module_id() { return \"${id}\"; }
")
# Left as it is when it says the same, so that the program is linked again
# only for a module of other code.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
