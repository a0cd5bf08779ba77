# The wine wrapper starts a program again only when wine failed before the program started:
# a program that does not exist (wine exits at once) is tried three times and keeps wine's
# status; a program that ran and failed (cmd exiting with 3) runs once and keeps its status.
#   cmake -DWRAPPER=build/.../wine/run -DWORK=DIR -P check_wine_wrapper.cmake
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${WRAPPER} ${WORK}/no-such-program.exe
  RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_QUIET)
string(REGEX MATCHALL "starting it again" retries "${err}")
list(LENGTH retries count)
if(status EQUAL 0 OR NOT count EQUAL 2)
  message(FATAL_ERROR "a start wine failed: status ${status}, ${count} retries (want non-zero, 2):\n${err}")
endif()

execute_process(COMMAND ${WRAPPER} cmd /c exit 3
  RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT status EQUAL 3 OR err MATCHES "starting it again")
  message(FATAL_ERROR "a program that ran and failed: status ${status} (want 3), stderr:\n${err}")
endif()
