# Fails unless PICTURE names a complete SVG picture of the played chain, with what a reader
# needs to follow it, and LOG names the library's console log the demo wrote beside it.
if(NOT EXISTS "${PICTURE}")
  message(FATAL_ERROR "no picture at ${PICTURE}")
endif()
file(READ "${PICTURE}" text)
string(FIND "${text}" "</svg>" closing)
if(closing EQUAL -1)
  message(FATAL_ERROR "${PICTURE} is not a complete SVG file")
endif()

# name | what must stand in the picture (a regular expression)
set(features
  "sampled path|<polyline fill=\"none\" stroke=\"#3b6fd4\""
  "direction arrows|<polygon fill=\"#3b6fd4\""
  "axes in scene units|x \\(scene units. grid every [0-9.]+\\)</text>"
  "parent-child link in the legend|>parent-child link</text>"
  "every fifth frame numbered|>10</tspan>.*>20</tspan>.*>30</tspan>.*>40</tspan>"
  "a hold labelled with its frames|Key 1</tspan> <tspan[^>]*>13–17</tspan>"
  "the last key's arrival|Key 3</tspan> <tspan[^>]*>45</tspan>")
foreach(feature IN LISTS features)
  string(REPLACE "|" ";" parts "${feature}")
  list(GET parts 0 name)
  list(GET parts 1 pattern)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${PICTURE} lacks ${name}")
  endif()
endforeach()

if(DEFINED LOG)
  if(NOT EXISTS "${LOG}")
    message(FATAL_ERROR "no console log at ${LOG}")
  endif()
  file(READ "${LOG}" log)
  foreach(step IN ITEMS "==== 1\\. registry" "==== 4\\. curve fit" "==== 6\\. registry emptied")
    if(NOT log MATCHES "${step}")
      message(FATAL_ERROR "${LOG} lacks the header ${step}")
    endif()
  endforeach()
endif()
