# Reads the declarations of kovra/kovra_c.h and of the C++ headers, as the compiler would see
# their text (comments removed).
#   -DMODE=table -DOUTPUT=<file.cpp>: writes a C++ file that holds, for every declaration of
#       the C header, a static_assert that the function the C++ headers declare under that
#       name has exactly the C declaration's type (host records as their kovra:: records).
#   -DMODE=coverage: checks that the C header declares exactly the plain exports of the C++
#       headers: those whose result and parameters are numbers, pointers to numbers, void*
#       or host record pointers (no references, standard types or value classes).
# INCLUDE_DIR: the folder that holds kovra/.
cmake_minimum_required(VERSION 3.25)

# The declarations `KOVRA_API ... KOVRA_NOEXCEPT;` of a header, whitespace collapsed, with
# the trailing marker and the leading KOVRA_API removed.
function(read_declarations header out_var)
  file(READ ${header} text ENCODING UTF-8)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
  string(REGEX REPLACE "//[^\n]*" " " text "${text}")
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  string(REGEX MATCHALL "KOVRA_API [^<]*(<[^s][^<]*)*KOVRA_NOEXCEPT<semicolon>" found "${text}")
  set(declarations "")
  foreach(declaration IN LISTS found)
    string(REGEX REPLACE "^KOVRA_API (.*) KOVRA_NOEXCEPT<semicolon>$" "\\1" declaration "${declaration}")
    string(REPLACE "( " "(" declaration "${declaration}")
    list(APPEND declarations "${declaration}")
  endforeach()
  set(${out_var} "${declarations}" PARENT_SCOPE)
endfunction()

# Splits one declaration into result type, name and parameter list.
function(split_declaration declaration result_var name_var params_var)
  if(NOT declaration MATCHES "^(.*[ *&>])([^ *&(>]+)\\((.*)\\)$")
    message(FATAL_ERROR "cannot read the declaration: ${declaration}")
  endif()
  string(STRIP "${CMAKE_MATCH_1}" result)
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${name_var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
  set(${params_var} "${CMAKE_MATCH_3}" PARENT_SCOPE)
endfunction()

set(c_header ${INCLUDE_DIR}/kovra/kovra_c.h)
read_declarations(${c_header} c_declarations)

if(MODE STREQUAL "table")
  set(rows "")
  foreach(declaration IN LISTS c_declarations)
    split_declaration("${declaration}" result name params)
    string(APPEND rows "static_assert(std::is_same<decltype(&::${name}), ${result} (*)(${params}) noexcept>::value,\n"
                       "              \"kovra_c.h declares ${name} with another type than the C++ headers\");\n")
  endforeach()
  file(READ ${INCLUDE_DIR}/kovra/records.h records ENCODING UTF-8)
  string(REGEX MATCHALL "\nstruct [A-Za-z_0-9]+ {" record_heads "${records}")
  set(aliases "")
  foreach(head IN LISTS record_heads)
    string(REGEX REPLACE "\nstruct ([A-Za-z_0-9]+) {" "\\1" record "${head}")
    string(APPEND aliases "using kovra_${record} = kovra::${record};\n")
  endforeach()
  list(LENGTH c_declarations count)
  file(CONFIGURE OUTPUT ${OUTPUT} CONTENT [[
// Generated from kovra/kovra_c.h: each C declaration's type, with the host records as the
// C++ headers' records, is the type of the function the C++ headers declare (@count@ rows).
#include <type_traits>

#include "kovra/kovra.h"

@aliases@
@rows@]] @ONLY)
elseif(MODE STREQUAL "coverage")
  file(READ ${INCLUDE_DIR}/kovra/records.h records ENCODING UTF-8)
  string(REGEX MATCHALL "\nstruct [A-Za-z_0-9]+ {" record_heads "${records}")
  set(record_names "")
  foreach(head IN LISTS record_heads)
    string(REGEX REPLACE "\nstruct ([A-Za-z_0-9]+) {" "\\1" record "${head}")
    list(APPEND record_names ${record})
  endforeach()
  file(GLOB cxx_headers ${INCLUDE_DIR}/kovra/*.h)
  list(REMOVE_ITEM cxx_headers ${c_header} ${INCLUDE_DIR}/kovra/api.h)
  set(plain "")
  set(cxx_only "")
  foreach(header IN LISTS cxx_headers)
    read_declarations(${header} declarations)
    foreach(declaration IN LISTS declarations)
      if(declaration MATCHES "operator")
        continue()  # copy assignments of the exported classes
      endif()
      split_declaration("${declaration}" result name params)
      set(is_plain TRUE)
      if(declaration MATCHES "[&]" OR declaration MATCHES "std::")
        set(is_plain FALSE)
      endif()
      string(REGEX MATCHALL "kovra::[A-Za-z_0-9]+ ?[*]?" kovra_types "${declaration}")
      foreach(type IN LISTS kovra_types)
        string(REGEX REPLACE "^kovra::([A-Za-z_0-9]+).*$" "\\1" type_name "${type}")
        if(NOT type MATCHES "[*]$" OR NOT type_name IN_LIST record_names)
          set(is_plain FALSE)
        endif()
      endforeach()
      if(is_plain)
        list(APPEND plain ${name})
      else()
        list(APPEND cxx_only ${name})
      endif()
    endforeach()
  endforeach()
  set(declared "")
  foreach(declaration IN LISTS c_declarations)
    split_declaration("${declaration}" result name params)
    list(APPEND declared ${name})
  endforeach()
  set(missing ${plain})
  list(REMOVE_ITEM missing ${declared})
  set(extra ${declared})
  list(REMOVE_ITEM extra ${plain})
  if(missing OR extra)
    list(JOIN missing " " missing_text)
    list(JOIN extra " " extra_text)
    message(FATAL_ERROR "kovra_c.h differs from the plain exports of the C++ headers:\n"
                        "  not declared: ${missing_text}\n  not plain: ${extra_text}")
  endif()
  list(LENGTH plain n_plain)
  list(LENGTH cxx_only n_cxx)
  message(STATUS "kovra_c.h declares all ${n_plain} plain exports; ${n_cxx} stay C++-only")
else()
  message(FATAL_ERROR "MODE must be table or coverage")
endif()
