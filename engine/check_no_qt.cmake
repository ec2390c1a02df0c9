# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file of the engine includes a Qt header.
file(GLOB_RECURSE files ${DIR}/include/*.h ${DIR}/src/*.h ${DIR}/src/*.cpp)
foreach(f ${files})
  file(STRINGS ${f} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|qt[a-z0-9]*/)")
  if(hits)
    message(FATAL_ERROR "${f} includes Qt, which the engine must not: ${hits}")
  endif()
endforeach()
file(TOUCH ${STAMP})
