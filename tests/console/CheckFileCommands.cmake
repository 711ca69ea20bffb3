# The host's file commands from a script, told to the test module's editor
# reactor:
#   OPEN a.dxf, SAVEAS b.dxf, QSAVE, EXPORT c.dxf, CLOSE, NEW, QSAVE d.dxf
# SAVEAS renames the drawing, EXPORT writes a copy from a database of its
# own and renames nothing; CLOSE discards changes and says so; QSAVE of a new
# drawing asks for a name.
#   cmake -DKOVEX=<console> -DSCRIPTS=<tests/console> -DWORK=<scratch folder> -P CheckFileCommands.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

function(expect_in_order what)
  set(rest "${last_output}")
  foreach(pattern IN LISTS ARGN)
    string(REGEX MATCH "${pattern}.*" found "${rest}")
    if(NOT found)
      fail("${what}: \"${pattern}\" does not follow in:\n${last_output}")
    endif()
    string(REGEX REPLACE "^${pattern}" "" rest "${found}")
  endforeach()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
run_program(0 "${KOVEX}" -l kvtest -s "${SCRIPTS}/fill.scr" -o a.dxf)

set(reactor "kvtest reactor: ")
file(WRITE "${WORK}/files.scr"
     "OPEN\na.dxf\nSAVEAS\nb.dxf\nSETVAR\nDWGNAME\nQSAVE\nEXPORT\nc.dxf\nSETVAR\nDWGNAME\n"
     "CLOSE\nNEW\nQSAVE\nd.dxf\n")
run_program(0 "${KOVEX}" -l kvtest -s files.scr)
expect_in_order("the file commands' events"
                "${reactor}beginDwgOpen a\\.dxf\n"
                "${reactor}dwgFileOpened a\\.dxf\n"
                "${reactor}endDwgOpen a\\.dxf\n"
                "${reactor}saveComplete b\\.dxf\n"
                "DWGNAME = b\\.dxf \\(read only\\)\n"
                "${reactor}saveComplete b\\.dxf\n"
                "${reactor}commandWillStart EXPORT\n"
                "${reactor}saveComplete c\\.dxf\n"
                "${reactor}databaseToBeDestroyed\n"
                "${reactor}commandEnded EXPORT\n"
                "DWGNAME = b\\.dxf \\(read only\\)\n"
                "${reactor}commandWillStart CLOSE\n"
                "${reactor}databaseToBeDestroyed\n"
                "${reactor}commandEnded CLOSE\n"
                "${reactor}commandWillStart QSAVE\n"
                "Save drawing as: d\\.dxf\n"
                "${reactor}saveComplete d\\.dxf\n"
                "${reactor}beginQuit\n"
                "${reactor}quitWillStart\n")
# Nothing was changed after the save: CLOSE has nothing to discard.
if(last_output MATCHES "discarded")
  fail("an unchanged drawing was said to lose changes:\n${last_output}")
endif()

# The copy holds what the drawing holds: each read and written again by the
# host gives the same bytes.
run_program(0 "${KOVEX}" -l kvtest -i b.dxf -o b2.dxf)
run_program(0 "${KOVEX}" -l kvtest -i c.dxf -o c2.dxf)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files b2.dxf c2.dxf WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE differ)
if(differ)
  fail("the exported copy differs from the drawing")
endif()

# A changed drawing closed: the changes are discarded, and said to be.
file(WRITE "${WORK}/close.scr" "OPEN\na.dxf\nERASE\nALL\n\nCLOSE\n")
run_program(0 "${KOVEX}" -l kvtest -s close.scr)
expect_in_order("closing a changed drawing" "The changes to a\\.dxf are discarded\\.\n" "Closed a\\.dxf\\.\n")

# A drawing that cannot be read fails the script where it is named; so
# does a name the host cannot save as.
foreach(case IN ITEMS "OPEN\nnone.dxf\n" "SAVEAS\nx.dwg\n" "EXPORT\nx.txt\n")
  file(WRITE "${WORK}/bad.scr" "${case}")
  run_program(3 "${KOVEX}" -l kvtest -s bad.scr)
endforeach()
if(EXISTS "${WORK}/x.dwg" OR EXISTS "${WORK}/x.txt")
  fail("a refused name was written")
endif()
message(STATUS "The file commands run from the console as expected.")
