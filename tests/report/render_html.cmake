# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the HTML report of DATA, has headless Chromium take a 1200 x 1600 screenshot of it,
# and checks the picture. Fails when the browser is missing, the page does not render, or the
# charts are not drawn.
foreach(var REPORT CHECK DATA WORK)
  if(NOT ${var})
    message(FATAL_ERROR "render_html.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT CHROMIUM)
  message(FATAL_ERROR "chromium not found; scripts/install-deps.sh test installs it")
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/profile)
set(html ${WORK}/report.html)
set(png ${WORK}/report.png)

execute_process(COMMAND ${REPORT} --html ${html} --title "Class 4B" ${DATA}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0 OR NOT EXISTS ${html})
  message(FATAL_ERROR "quorvel-report failed (${rc})")
endif()

execute_process(
  COMMAND ${CHROMIUM} --headless --no-sandbox --disable-gpu --disable-quic --no-first-run
          --disable-background-networking --disable-component-update --disable-sync
          --user-data-dir=${WORK}/profile --screenshot=${png} --window-size=1200,1600
          file://${html}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT EXISTS ${png})
  message(FATAL_ERROR "chromium wrote no screenshot (${rc}):\n${out}\n${err}")
endif()

# 3b6ea8 is the colour of the band bars, d9822b that of the false-alarm bars.
execute_process(COMMAND ${CHECK} ${png} --size 1200x1600 --max-dominant 0.97
                        --expect 3b6ea8:5000 --expect d9822b:300
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the screenshot ${png} does not show the report")
endif()
