# Compares the library's defined dynamic symbols with the planned export list.
# Planned: every name of exports.txt (first column, '#' lines skipped), the copy assignments
# of the exported classes, the internal entry points the tests drive (C++ names, listed in
# src/KOVRA_function64.map), and the symbols the linker itself defines.
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${LIBRARY}
  OUTPUT_VARIABLE nm_out RESULT_VARIABLE nm_rc)
if(NOT nm_rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
file(STRINGS ${EXPORTS} export_lines ENCODING UTF-8)
set(planned "")
foreach(line IN LISTS export_lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "\t.*$" "" name "${line}")
  list(APPEND planned "${name}")
endforeach()
set(swastika "卐")
set(linker_defined _init _fini __bss_start _edata _end)
set(internal_entries
  _ZN5kovra10properties20findOrCreatePropertyEPNS_5bNodeEPPNS_10IDPropertyEPKwS5_bi  # findOrCreateProperty
  _ZN5kovra10properties15setDebugLogPathEPKc  # setDebugLogPath
  _ZN5kovra9hierarchy8registryEv  # registry
  _ZN5kovra9hierarchy12childRecordsEPKNS_6ObjectE  # childRecords
  _ZN5kovra11diagnostics16setOpenerProgramEPKc  # setOpenerProgram
  _ZN5kovra5chain8chainLocEv  # the chain table readers
  _ZN5kovra5chain10chainEulerEv
  _ZN5kovra5chain13chainNodeTimeEv
  _ZN5kovra5chain14chainStartTimeEv
  _ZN5kovra5chain13chainLocCurveEv  # the curve table readers
  _ZN5kovra5chain15chainEulerCurveEv)
# `卐NAME::operator=(卐NAME const&)` of each exported class; all five must be present.
set(class_assignments "")
foreach(class IN ITEMS ARMATURE CONTEXT MATH OBJECT PROPERTY)
  string(LENGTH "${swastika}${class}" bytes)
  list(APPEND class_assignments "_ZN${bytes}${swastika}${class}aSERKS_")
endforeach()
string(REPLACE "\n" ";" nm_lines "${nm_out}")
set(unplanned "")
set(found "")
set(found_classes "")
foreach(line IN LISTS nm_lines)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE " .*$" "" sym "${line}")
  string(REGEX REPLACE "@.*$" "" sym "${sym}")
  list(FIND planned "${sym}" idx)
  list(FIND linker_defined "${sym}" ldx)
  list(FIND internal_entries "${sym}" iex)
  if(idx GREATER -1)
    list(APPEND found "${sym}")
  elseif(ldx GREATER -1 OR iex GREATER -1 OR sym MATCHES "^_ZN[0-9]+${swastika}[A-Z]+aSERKS_$")
    # linker symbols; internal entry points; copy assignments `卐NAME::operator=(卐NAME const&)`
    # of the exported classes
    list(APPEND found_classes "${sym}")
  else()
    list(APPEND unplanned "${sym}")
  endif()
endforeach()
if(unplanned)
  list(JOIN unplanned "\n  " text)
  message(FATAL_ERROR "unplanned dynamic symbols:\n  ${text}")
endif()
set(missing_classes "")
foreach(sym IN LISTS class_assignments)
  list(FIND found_classes "${sym}" cdx)
  if(cdx EQUAL -1)
    list(APPEND missing_classes "${sym}")
  endif()
endforeach()
if(missing_classes)
  list(JOIN missing_classes "\n  " text)
  message(FATAL_ERROR "class copy assignments missing from the dynamic symbol table:\n  ${text}")
endif()
list(LENGTH planned n_planned)
list(REMOVE_DUPLICATES found)
list(LENGTH found n_found)
if(NOT n_found EQUAL n_planned)
  message(FATAL_ERROR "only ${n_found} of ${n_planned} listed exports are in the dynamic symbol table")
endif()
message(STATUS "${n_found} exports, nothing unplanned")

# The library binds its own symbols to itself (-Bsymbolic): a same-named symbol loaded
# earlier in the host process cannot take its internal calls.
execute_process(COMMAND ${READELF} -d ${LIBRARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE readelf_rc)
if(NOT readelf_rc EQUAL 0 OR NOT dynamic MATCHES "SYMBOLIC")
  message(FATAL_ERROR "the library is not linked with symbolic binding")
endif()
