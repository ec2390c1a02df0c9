# SPDX-License-Identifier: GPL-3.0-or-later
# Opens the CSV table in LibreOffice Calc (headless, character set left to Calc) and checks that
# the byte order mark is taken as UTF-8 and not as text, accents and quoted fields come through,
# and numbers are numbers.
foreach(var SOFFICE CSV WORK)
  if(NOT ${var})
    message(FATAL_ERROR "libreoffice_csv.cmake needs -D${var}=...")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
file(COPY ${CSV} DESTINATION ${WORK})
get_filename_component(name ${CSV} NAME_WE)

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home
          ${SOFFICE} --headless -env:UserInstallation=file://${WORK}/profile
          --infilter=CSV:44,34,,1 --convert-to fods --outdir ${WORK} ${WORK}/${name}.csv
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 180)
if(NOT EXISTS ${WORK}/${name}.fods)
  message(FATAL_ERROR "LibreOffice did not convert the table (${rc}):\n${out}\n${err}")
endif()
file(READ ${WORK}/${name}.fods sheet)

set(expected
  "<text:p>file</text:p>"
  "<text:p>Renée &quot;Bibi&quot; L’Heureux, jr</text:p>"
  "<text:p>Français 5Kv</text:p>"
  "<text:p>€ric</text:p>"
  "office:value-type=\"float\" office:value=\"0.4737\""
  "office:value-type=\"float\" office:value=\"2250\"")
foreach(text IN LISTS expected)
  string(FIND "${sheet}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "LibreOffice's sheet lacks ${text}")
  endif()
endforeach()
