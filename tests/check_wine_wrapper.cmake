# The wine wrapper starts a program again only when wine failed before the program started:
# a program that does not exist (wine exits at once) is tried three times and keeps wine's
# status; a program that ran and failed (cmd exiting with 3) runs once and keeps its status.
# The retries are noted in the wrapper's log, never on the program's standard error. The
# missing program counts as a quick failure however long a loaded machine makes wine take
# to say so (KOVRA_WINE_QUICK_FAILURE_MS); the program that ran is judged as in every test.
#   cmake -DWRAPPER=build/.../wine/run -DLOG=build/.../wine/retries.log -DWORK=DIR
#     -P check_wine_wrapper.cmake
file(MAKE_DIRECTORY ${WORK})

# The number of retries noted in the log so far.
function(count_retries out)
  set(text "")
  if(EXISTS ${LOG})
    file(READ ${LOG} text)
  endif()
  string(REGEX MATCHALL "starting it again" retries "${text}")
  list(LENGTH retries count)
  set(${out} ${count} PARENT_SCOPE)
endfunction()

count_retries(before)
execute_process(COMMAND ${CMAKE_COMMAND} -E env KOVRA_WINE_QUICK_FAILURE_MS=10000 ${WRAPPER} ${WORK}/no-such-program.exe
  RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_QUIET)
count_retries(after)
math(EXPR count "${after} - ${before}")
if(status EQUAL 0 OR NOT count EQUAL 2 OR err MATCHES "starting it again")
  message(FATAL_ERROR "a start wine failed: status ${status}, ${count} retries in the log (want non-zero, 2), stderr:\n${err}")
endif()

count_retries(before)
execute_process(COMMAND ${WRAPPER} cmd /c exit 3
  RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_QUIET)
count_retries(after)
if(NOT status EQUAL 3 OR NOT after EQUAL before OR err MATCHES "starting it again")
  message(FATAL_ERROR "a program that ran and failed: status ${status} (want 3), retries ${before} -> ${after}, stderr:\n${err}")
endif()
