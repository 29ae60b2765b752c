# Script mode: moves PROGRAM's debug information and symbols into PROGRAM.debug
# and links the two. A program already split (its build did not change) is left
# alone, so the debug file is never replaced by an empty one.
set(probe ${PROGRAM}.probe)
file(REMOVE ${probe})
# objcopy succeeds even without the section; only the file it writes tells.
execute_process(COMMAND ${OBJCOPY} --dump-section .debug_info=${probe} ${PROGRAM} OUTPUT_QUIET ERROR_QUIET)
if(NOT EXISTS ${probe})
  return()
endif()
file(REMOVE ${probe})
execute_process(COMMAND ${OBJCOPY} --only-keep-debug ${PROGRAM} ${PROGRAM}.debug COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${OBJCOPY} --strip-all --add-gnu-debuglink=${PROGRAM}.debug ${PROGRAM}
  COMMAND_ERROR_IS_FATAL ANY)
