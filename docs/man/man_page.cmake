# Makes one man page: the scdoc source TEMPLATE with its %OPTIONS%, %ENVIRONMENT% and
# %KEYS% replaced by the rows GENERATOR writes for PROGRAM, through SCDOC and TIDY (an
# awk script) into OUTPUT.
file(READ ${TEMPLATE} text)
foreach(section OPTIONS ENVIRONMENT KEYS)
  string(FIND "${text}" "%${section}%" at)
  if(at EQUAL -1)
    continue()
  endif()
  string(TOLOWER ${section} part)
  execute_process(COMMAND ${GENERATOR} ${PROGRAM} ${part}
    OUTPUT_VARIABLE rows RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${GENERATOR} ${PROGRAM} ${part} failed")
  endif()
  string(REPLACE "%${section}%" "${rows}" text "${text}")
endforeach()
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(WRITE ${OUTPUT}.scd "${text}")
execute_process(COMMAND ${SCDOC} INPUT_FILE ${OUTPUT}.scd OUTPUT_FILE ${OUTPUT}.roff
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "scdoc failed on ${OUTPUT}.scd")
endif()
execute_process(COMMAND awk -f ${TIDY} ${OUTPUT}.roff OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "awk -f ${TIDY} failed on ${OUTPUT}.roff")
endif()
