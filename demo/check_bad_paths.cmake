# Runs DEMO (through EMULATOR when set) on pictures it cannot write and on wrong command
# lines, in the scratch folder WORK: each run fails with its status, prints nothing on
# stdout and only its error (and for a wrong command line the usage) on stderr, and leaves
# no file behind. --help prints the usage and succeeds.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/folder.svg ${WORK}/clash.log)

function(run_demo expected_rc stdout_pattern stderr_pattern)
  execute_process(COMMAND ${EMULATOR} ${DEMO} ${ARGN} WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\r\n" "\n" out "${out}")
  string(REPLACE "\r\n" "\n" err "${err}")
  if(NOT rc EQUAL expected_rc OR NOT out MATCHES "${stdout_pattern}" OR NOT err MATCHES "${stderr_pattern}")
    message(FATAL_ERROR "demo ${ARGN}: status ${rc} (expected ${expected_rc})\nstdout:\n${out}\nstderr:\n${err}")
  endif()
endfunction()

set(usage "usage: demo \\[-h \\| --help\\] \\[PICTURE\\]\n")
run_demo(0 "^${usage}" "^$" --help)
run_demo(0 "^${usage}" "^$" -h)
# A folder that does not exist, a folder where the picture should be, a folder where the log
# should be: one line each.
run_demo(1 "^$" "^demo: cannot write [^\n]*missing/picture.svg: [^\n]+\n$" ${WORK}/missing/picture.svg)
run_demo(1 "^$" "^demo: cannot write folder.svg: [^\n]+\n$" folder.svg)
run_demo(1 "^$" "^demo: cannot write clash.log: [^\n]+\n$" clash.svg)
run_demo(2 "^$" "^demo: unknown option --frames\n${usage}" --frames)
run_demo(2 "^$" "^demo: one picture path at most\n${usage}" a.svg b.svg)

file(GLOB left RELATIVE ${WORK} ${WORK}/*)
if(NOT left STREQUAL "clash.log;folder.svg")
  message(FATAL_ERROR "the failed runs left files behind: ${left}")
endif()
