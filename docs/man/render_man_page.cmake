# cmake -DSCDOC=... -DGZIP=... -DSOURCE=page.scd -DROFF=out/page
#       -DRECORDING_FILES=src/recording/recording_files.h -P render_man_page.cmake
# Renders one scdoc page to roff and gzips it beside (ROFF.gz). SOURCE_DATE_EPOCH,
# when set, gives the page's date. A line @RECORDING_FILES@ of the page becomes
# the list of the recording's files, read from the rows of its table
# (RecordingFile{"name", "what it holds"}).
cmake_policy(VERSION 3.25)
file(READ ${SOURCE} page)
if(page MATCHES "@RECORDING_FILES@")
  file(STRINGS ${RECORDING_FILES} rows REGEX "^ *RecordingFile{\"[^\"]+\", \"[^\"]+\"}")
  if(NOT rows)
    message(FATAL_ERROR "no rows of the recording's files in ${RECORDING_FILES}")
  endif()
  set(list "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^ *RecordingFile{\"([^\"]+)\", \"([^\"]+)\"}.*$" "\t- _DIR_/*\\1*: \\2" item "${row}")
    string(APPEND list "${item}\n")
  endforeach()
  string(REPLACE "@RECORDING_FILES@\n" "${list}" page "${page}")
endif()
file(WRITE ${ROFF}.scd "${page}")
execute_process(COMMAND ${SCDOC} INPUT_FILE ${ROFF}.scd OUTPUT_FILE ${ROFF}.partial RESULT_VARIABLE status)
file(REMOVE ${ROFF}.scd)
if(NOT status EQUAL 0)
  file(REMOVE ${ROFF}.partial)
  message(FATAL_ERROR "scdoc failed on ${SOURCE}")
endif()
file(RENAME ${ROFF}.partial ${ROFF})
execute_process(COMMAND ${GZIP} -9nc ${ROFF} OUTPUT_FILE ${ROFF}.gz.partial RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${ROFF}")
endif()
file(RENAME ${ROFF}.gz.partial ${ROFF}.gz)
