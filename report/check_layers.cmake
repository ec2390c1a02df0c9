# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source of one layer of the report includes a header of a layer it may not use:
# dependencies point one way, from the command line down to the text layer.
#   DIR      the layer's folder
#   LAYER    its name (text, model, ..., output/csv, cli)
#   ALLOWED  the layers it may include, separated by '|'
#   LAYERS   every layer, separated by '|'
#   STAMP    touched when all is well
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" allowed "${ALLOWED}")
string(REPLACE "|" ";" layers "${LAYERS}")
list(APPEND allowed ${LAYER})
file(GLOB files ${DIR}/*.h ${DIR}/*.cpp)
set(wrong "")
foreach(f ${files})
  file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
  foreach(line ${includes})
    string(REGEX MATCH "\"([a-z_]+(/[a-z_]+)?)/[A-Za-z0-9_.]+\"" match "${line}")
    set(target "${CMAKE_MATCH_1}")
    if(NOT target IN_LIST layers)
      # "output/csv/csv.h" names the layer output/csv; "text/encoding.h" the layer text.
      string(REGEX REPLACE "/.*" "" target "${target}")
    endif()
    if(target IN_LIST layers AND NOT target IN_LIST allowed)
      string(APPEND wrong "\n  ${f}: ${line}")
    endif()
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "The ${LAYER} layer of the report may use only ${ALLOWED}, not:${wrong}")
endif()
file(TOUCH ${STAMP})
