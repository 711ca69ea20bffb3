# A turning-template page from a console script, over a copy of the example
# root R:
#   kovex -l swpc230_KRX --root R -s templates.scr
# templates.scr runs DriveTemplates and answers the template dialog with the
# articulated vehicle: the run exits 0, the transcript shows the dialog with
# the file it writes, the vehicle taken and the please-wait line of the
# page, and R/Documents/Pathora/template.dxf is there with nothing left
# beside it. The console opens the page, every entity its own (none kept as
# a proxy, nothing refused), lists and plots it, and another reader
# (ezdxf, through check_template_dxf.py) opens it with its recover and
# strict loaders. Answered "Cancel", the dialog writes nothing.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DSCRIPT=<templates.scr>
#         -DCHECK_DXF=<check_template_dxf.py> -DWORK=<scratch folder> -P CheckTemplates.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()
set(page "${drawings}/template.dxf")
file(REMOVE "${page}")

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -s "${SCRIPT}")
foreach(line "\\[TemplateWizard\\] [^\n]*/Documents/Pathora/template\\.dxf\n" "> Articulated 21 m\n"
        "Generating Templates - Articulated 21 m")
  if(NOT last_output MATCHES "${line}")
    fail("the transcript lacks \"${line}\":\n${last_output}")
  endif()
endforeach()
# Writing the page runs its indicator to the end, and no further.
if(NOT last_output MATCHES "Exporting DXF File - [^\n]*template\\.dxf: 100/100\n")
  fail("the page's writing does not end its indicator at 100/100:\n${last_output}")
endif()
if(NOT EXISTS "${page}")
  fail("no template page was written:\n${last_output}")
endif()
file(GLOB beside "${drawings}/template*")
if(NOT beside STREQUAL page)
  fail("the page's writing left files beside it: ${beside}")
endif()

# The host opens the page as its own entities (none kept as a proxy) and
# plots it.
set(picture "${WORK}/template.png")
file(REMOVE "${picture}")
run_program(0 "${KOVEX}" --root "${root}" -i "${page}" --plot "${picture}")
if(NOT last_output MATCHES "model space holds 1 INSERT, [0-9]+ LWPOLYLINE, [0-9]+ TEXT\\.\n")
  fail("the console does not list the page's entities:\n${last_output}")
endif()
foreach(refused "cannot be read" "proxy" "nothing to plot")
  string(FIND "${last_output}" "${refused}" at)
  if(NOT at EQUAL -1)
    fail("the host does not read the page (\"${refused}\"):\n${last_output}")
  endif()
endforeach()
if(NOT last_output MATCHES "Plotted [^\n]*template\\.png" OR NOT EXISTS "${picture}")
  fail("the page was not plotted:\n${last_output}")
endif()
message(STATUS "${last_output}")

execute_process(COMMAND /usr/bin/python3 "${CHECK_DXF}" "${page}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 AND NOT result EQUAL 77)
  fail("ezdxf's check of template.dxf failed:\n${output}\n${errors}")
endif()
message(STATUS "${output}")

# Cancelled: nothing is written.
file(REMOVE "${page}")
file(WRITE "${WORK}/cancel.scr" "DriveTemplates\nCancel\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -s "${WORK}/cancel.scr")
if(NOT last_output MATCHES "\\[TemplateWizard\\]" OR NOT last_output MATCHES "> Cancel\n")
  fail("the dialog did not take the cancel:\n${last_output}")
endif()
if(EXISTS "${page}")
  fail("a cancelled dialog wrote a page")
endif()

message(STATUS "A turning-template page is written from the console as expected.")
