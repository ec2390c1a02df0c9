# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the workbook of the two-room sample (room12/ and room14/ under DATA, named relative to
# it) and reads it back with openpyxl; then the same with names replaced by pseudonyms.
foreach(var REPORT PYTHON DATA WORK SCRIPT)
  if(NOT ${var})
    message(FATAL_ERROR "workbook_readback.cmake needs -D${var}=...")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(book ${WORK}/classes.xlsx)
# room12 holds a line that is not a result, so the exit status is 1; the workbook is written.
# With the page as well, so that the workbook shows the summaries the page gathered (one class
# view per run); the pseudonymised run below gathers its own.
execute_process(COMMAND ${REPORT} --xlsx ${book} --html ${WORK}/page.html
                        room12/quorvel_dat.txt room14/quorvel_dat.txt
                WORKING_DIRECTORY ${DATA} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 1 OR NOT EXISTS ${book})
  message(FATAL_ERROR "quorvel-report did not write the workbook (${rc})")
endif()
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${book} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the workbook ${book} does not read back as expected")
endif()

set(key ${WORK}/test.key)
file(WRITE ${key} "a key of more than sixteen bytes")
set(pseudonymised ${WORK}/pseudonymised.xlsx)
execute_process(COMMAND ${REPORT} --pseudonymise ${key} --xlsx ${pseudonymised}
                        room12/quorvel_dat.txt room14/quorvel_dat.txt
                WORKING_DIRECTORY ${DATA} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 1 OR NOT EXISTS ${pseudonymised})
  message(FATAL_ERROR "quorvel-report did not write the pseudonymised workbook (${rc})")
endif()
execute_process(COMMAND ${PYTHON} ${SCRIPT} --pseudonymised ${pseudonymised} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the workbook ${pseudonymised} quotes names or lines")
endif()
