# Writes the module-definition file of the built DLL from its export table and the MSVC import
# library made from it (llvm-dlltool), so that MSVC and lld-link users link the exact names,
# UTF-8 included:
#   cmake -DDLL=... -DOBJDUMP=... -DDLLTOOL=... -DDEF=... -DLIB=... -P msvc_import_library.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${DLL}")
endif()
# The name pointer table: one "\t[  n] NAME" line per export (brackets dropped: CMake lists
# cannot hold them).
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(\t\\[ *[0-9]+\\] [^\n]+\n)+" table "${dump}")
string(REPLACE "[" "" table "${table}")
string(REPLACE "]" "" table "${table}")
string(REGEX MATCHALL "\t *[0-9]+ [^\n]+" names "${table}")
list(TRANSFORM names REPLACE "^\t *[0-9]+ " "")
if(NOT names)
  message(FATAL_ERROR "no exports found in ${DLL}")
endif()
get_filename_component(dll_name ${DLL} NAME)
list(JOIN names "\n  " lines)
file(WRITE ${DEF}.tmp "LIBRARY \"${dll_name}\"\nEXPORTS\n  ${lines}\n")
file(COPY_FILE ${DEF}.tmp ${DEF} ONLY_IF_DIFFERENT)
file(REMOVE ${DEF}.tmp)
execute_process(COMMAND ${DLLTOOL} -m i386:x86-64 -d ${DEF} -D ${dll_name} -l ${LIB} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${DLLTOOL} could not make ${LIB}")
endif()
list(LENGTH names count)
message(STATUS "${LIB}: ${count} imports of ${dll_name}")
