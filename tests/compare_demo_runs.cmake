# Runs the demo built for this machine (HOST_DEMO) and the one built for Windows
# (WINDOWS_DEMO, through EMULATOR), each in a folder of its own with the same relative
# picture name (the demo prints it), and fails unless both print the same console bytes and
# leave the same files, addresses and line ends aside: the library behaves the same on both
# platforms, whatever the demo prints.
foreach(side IN ITEMS host windows)
  file(REMOVE_RECURSE ${WORK}/${side})
  file(MAKE_DIRECTORY ${WORK}/${side})
endforeach()
execute_process(COMMAND ${HOST_DEMO} chain_demo.svg
  WORKING_DIRECTORY ${WORK}/host OUTPUT_FILE ${WORK}/host.stdout RESULT_VARIABLE host_rc)
execute_process(COMMAND ${EMULATOR} ${WINDOWS_DEMO} chain_demo.svg
  WORKING_DIRECTORY ${WORK}/windows OUTPUT_FILE ${WORK}/windows.stdout RESULT_VARIABLE windows_rc)
if(NOT host_rc EQUAL 0 OR NOT windows_rc EQUAL 0)
  message(FATAL_ERROR "the demo failed: ${host_rc} here, ${windows_rc} under wine")
endif()

# The text of `file` with CR LF read as LF and every address (the library prints the low
# 32 bits of some record addresses as signed decimals: five digits or more, not part of a
# decimal fraction) replaced by "<address>".
function(masked file out)
  file(READ ${file} text)
  string(REPLACE "\r\n" "\n" text "\n${text}\n")  # the added ends give every number neighbours
  foreach(pass IN ITEMS 1 2)  # two passes: neighbouring numbers share a separator
    string(REGEX REPLACE "([^.0-9-])-?[0-9][0-9][0-9][0-9][0-9]+([^.0-9])" "\\1<address>\\2" text "${text}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

masked(${WORK}/host.stdout host_text)
masked(${WORK}/windows.stdout windows_text)
if(NOT host_text STREQUAL windows_text)
  message(FATAL_ERROR "the demo's console output differs: compare ${WORK}/host.stdout and ${WORK}/windows.stdout")
endif()
file(GLOB host_files RELATIVE ${WORK}/host ${WORK}/host/*)
file(GLOB windows_files RELATIVE ${WORK}/windows ${WORK}/windows/*)
if(NOT host_files STREQUAL windows_files OR NOT host_files)
  message(FATAL_ERROR "the demo wrote other files: '${host_files}' here, '${windows_files}' under wine")
endif()
foreach(name IN LISTS host_files)
  masked(${WORK}/host/${name} host_text)
  masked(${WORK}/windows/${name} windows_text)
  if(NOT host_text STREQUAL windows_text)
    message(FATAL_ERROR "the demo's ${name} differs: compare ${WORK}/host/${name} and ${WORK}/windows/${name}")
  endif()
endforeach()
message(STATUS "same console output and files (${host_files}) on both platforms")
