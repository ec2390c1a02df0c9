# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Qt test program built for Windows under its emulator (Wine), where the program's
# standard output does not reach the caller, with its log in a file that is then printed.
#   cmake -DEMULATOR=... -DPROGRAM=... -DLOG=... [-DFUNCTIONS=a;b] -P run_logged.cmake
file(REMOVE ${LOG})
execute_process(COMMAND ${EMULATOR} ${PROGRAM} -o ${LOG},txt ${FUNCTIONS} RESULT_VARIABLE result)
if(EXISTS ${LOG})
  file(READ ${LOG} text)
  message("${text}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM}: ${result}")
endif()
