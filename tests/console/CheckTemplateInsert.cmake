# A turning-template page dragged into the drawing from a console script,
# over a copy of the example root R:
#   kovex -l swpc230_KRX --root R -s insert.scr -o insert.dxf --plot insert.png
# insert.scr runs DriveTemplates, answers the template dialog with "Insert
# Articulated 21 m", moves the cursor and clicks "100,50" at the prompt for
# the insertion point: the run exits 0,
# insert.dxf holds one INSERT of the page's block "TEMPLATE" at (100,50),
# the block holds the page with its border, which insert.png shows in ink
# (template_border.py finds it), and no template.dxf is written. "^C" at the
# point: exit 0, no block.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DPICTURE_TOOL=<host_swept_path_picture>
#         -DSCRIPT=<insert.scr> -DBORDER=<template_border.py> -DWORK=<scratch folder> -P CheckTemplateInsert.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()
set(page "${drawings}/template.dxf")
file(REMOVE "${page}")

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -s "${SCRIPT}" -o "${WORK}/insert.dxf"
            --plot "${WORK}/insert.png")
if(NOT last_output MATCHES "> Insert Articulated 21 m\n")
  fail("the template dialog did not take the insertion:\n${last_output}")
endif()
# The click stands after the prompt that asks for it.
if(NOT last_output MATCHES "\nInsertion point of the template: 100,50\n")
  fail("the click is not printed after its prompt:\n${last_output}")
endif()
if(EXISTS "${page}")
  fail("an inserted page was also written to template.dxf")
endif()

run_program(0 "${KOVEX}" --root "${root}" -i "${WORK}/insert.dxf")
if(NOT last_output MATCHES "model space holds 1 INSERT\\.")
  fail("the drawing does not hold the one reference of the page:\n${last_output}")
endif()

execute_process(COMMAND /usr/bin/python3 "${BORDER}" "${WORK}/insert.dxf"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT output MATCHES "^insert TEMPLATE 100,50\n([^\n]*)\n([^\n]*)\n")
  fail("the page's reference or border is not as inserted:\n${output}\n${errors}")
endif()
set(top "${CMAKE_MATCH_1}")
set(left "${CMAKE_MATCH_2}")
run_program(0 "${PICTURE_TOOL}" --probes "${root}" "${WORK}/insert.dxf" "${WORK}/insert.png" "${top}=ink" "${left}=ink")
message(STATUS "${last_output}")

# Given up at the point: no page in the drawing.
file(WRITE "${WORK}/cancel.scr" "DriveTemplates\nInsert Articulated 21 m\n:move 90,40\n^C\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -s "${WORK}/cancel.scr" -o "${WORK}/cancel.dxf")
run_program(0 "${KOVEX}" --root "${root}" -i "${WORK}/cancel.dxf")
if(last_output MATCHES "INSERT")
  fail("a cancelled insertion left the page:\n${last_output}")
endif()
file(STRINGS "${WORK}/cancel.dxf" names REGEX "^TEMPLATE")
if(names)
  fail("a cancelled insertion left the page's block")
endif()

message(STATUS "A turning-template page is inserted from the console as expected.")
