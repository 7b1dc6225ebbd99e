# cmake -DSCDOC=... -DGZIP=... -DSOURCE=page.scd -DROFF=out/page -P render_man_page.cmake
# Renders one scdoc page to roff and gzips it beside (ROFF.gz). SOURCE_DATE_EPOCH,
# when set, gives the page's date.
execute_process(COMMAND ${SCDOC} INPUT_FILE ${SOURCE} OUTPUT_FILE ${ROFF}.partial RESULT_VARIABLE status)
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
