# The editor through the console, over shapes.dxf (a new drawing's DXF with
# a hand-written line from (0,0) to (10,0) and circle of radius 2 at (20,0)):
#   kovex -l kvtest -i shapes.dxf -s S -o out.dxf
# erasing, undoing (the drawing is then as a plain -i shapes.dxf -o), moving
# by window, turning, grip moves, snaps, a script that ends while a prompt
# waits, a script line too long, and the editor reactors' events.
#   cmake -DKOVEX=<console> -DWORK=<scratch folder> -P CheckEditor.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

# Runs the console in the work folder; checks its exit code and that the
# sanitizers were quiet.
function(run expected)
  run_program(${expected} "${KOVEX}" ${ARGN})
  set(last_output "${last_output}" PARENT_SCOPE)
  set(last_errors "${last_errors}" PARENT_SCOPE)
endfunction()

# A script of the given lines.
function(script name)
  string(REPLACE ";" "\n" text "${ARGN}")
  file(WRITE "${WORK}/${name}" "${text}\n")
endfunction()

# Fails unless the texts come in this order in `text`.
function(expect_in_order text)
  set(rest "${text}")
  foreach(item IN LISTS ARGN)
    string(FIND "${rest}" "${item}" at)
    if(at EQUAL -1)
      fail("\"${item}\" is missing (or out of order) in:\n${text}")
    endif()
    string(LENGTH "${item}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${rest}" ${at} -1 rest)
  endforeach()
endfunction()

# The ENTITIES section of a saved drawing (its lines ended by line feeds
# alone).
function(entities file out)
  file(READ "${WORK}/${file}" text)
  string(REPLACE "\r" "" text "${text}")
  string(FIND "${text}" "ENTITIES\n" begin)
  string(FIND "${text}" "OBJECTS\n" end)
  math(EXPR length "${end} - ${begin}")
  string(SUBSTRING "${text}" ${begin} ${length} section)
  set(${out} "${section}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# shapes.dxf: the two entities, owned by the new drawing's model space.
run(0 -o empty.dxf)
file(READ "${WORK}/empty.dxf" drawing)
string(REPLACE "\r" "" drawing "${drawing}")
if(NOT drawing MATCHES "  5\n([0-9A-F]+)\n330\n[0-9A-F]+\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n  2\n\\*Model_Space")
  fail("empty.dxf has no model space record")
endif()
set(model "${CMAKE_MATCH_1}")
set(shapes
    "  0\nLINE\n  5\n3E0\n330\n${model}\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n"
    " 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n10.0\n 21\n0.0\n 31\n0.0\n"
    "  0\nCIRCLE\n  5\n3E1\n330\n${model}\n100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n"
    " 10\n20.0\n 20\n0.0\n 30\n0.0\n 40\n2.0\n")
string(CONCAT shapes ${shapes})
string(REPLACE "ENTITIES\n" "ENTITIES\n${shapes}" drawing "${drawing}")
file(WRITE "${WORK}/shapes.dxf" "${drawing}")
run(0 -i shapes.dxf -o plain.dxf)

# ERASE by a pick: the line goes; with U after it the drawing is as it was.
script(erase.scr "ERASE" "5,0" "")
run(0 -l kvtest -i shapes.dxf -s erase.scr -o out.dxf)
entities(out.dxf section)
if(section MATCHES "\nLINE\n" OR NOT section MATCHES "\nCIRCLE\n")
  fail("ERASE did not erase the line alone:\n${section}")
endif()
script(undo.scr "ERASE" "5,0" "" "U")
run(0 -l kvtest -i shapes.dxf -s undo.scr -o undone.dxf)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/plain.dxf" "${WORK}/undone.dxf"
                RESULT_VARIABLE differ)
if(differ)
  fail("ERASE and U did not give the drawing back byte for byte")
endif()

# MOVE by a window, ROTATE by a pick, GRIPMOVE of the line's end.
script(move.scr "MOVE" "W 17,-3 23,3" "" "0,0" "10,0")
run(0 -l kvtest -i shapes.dxf -s move.scr -o moved.dxf)
entities(moved.dxf section)
if(NOT section MATCHES "AcDbCircle\n 10\n30\n 20\n0\n" OR NOT section MATCHES "AcDbLine\n 10\n0\n 20\n0\n 30\n0\n 11\n10\n")
  fail("MOVE did not put the circle alone at (30,0):\n${section}")
endif()
script(rotate.scr "ROTATE" "5,0" "" "0,0" "90")
run(0 -l kvtest -i shapes.dxf -s rotate.scr -o turned.dxf)
entities(turned.dxf section)
if(NOT section MATCHES "AcDbLine\n 10\n0\n 20\n0\n 30\n0\n 11\n[-0-9.e]+\n 21\n10\n")
  fail("ROTATE did not turn the line to (0,0)-(0,10):\n${section}")
endif()
script(grip.scr "GRIPMOVE" "10,0" "10,5")
run(0 -l kvtest -i shapes.dxf -s grip.scr -o stretched.dxf)
entities(stretched.dxf section)
if(NOT section MATCHES "AcDbLine\n 10\n0\n 20\n0\n 30\n0\n 11\n10\n 21\n5\n")
  fail("GRIPMOVE did not move the line's end to (10,5):\n${section}")
endif()

# A prompt still waiting when the script ends: exit 3, nothing saved.
script(waits.scr "MOVE")
run(3 -l kvtest -i shapes.dxf -s waits.scr -o never.dxf)
expect_in_order("${last_output}" "script ended while MOVE waited for selection (line 1)")
if(EXISTS "${WORK}/never.dxf")
  fail("a failed script's drawing was saved")
endif()

# Snaps in the default view (fitted to the drawing's extents).
script(snaps.scr "ASKPOINT" "END 9,0" "ASKPOINT" "MID 2,0" "ASKPOINT" "CEN 22,0" "ASKPOINT" "NEA 3,0.02")
run(0 -l kvtest -i shapes.dxf -s snaps.scr)
expect_in_order("${last_output}" "kvtest: point (10,0,0) 5100" "kvtest: point (5,0,0) 5100"
                "kvtest: point (20,0,0) 5100" "kvtest: point (3,0,0) 5100")

# A script line longer than 4,096 characters is a usage error naming it.
string(REPEAT "x" 4097 long)
script(long.scr "ADD2" "${long}")
run(2 -l kvtest -i shapes.dxf -s long.scr -o never.dxf)
if(NOT last_errors MATCHES "line 2 has more than 4,096 characters")
  fail("the long line is not named:\n${last_errors}")
endif()

# The editor reactors' events, in order.
file(COPY_FILE "${WORK}/shapes.dxf" "${WORK}/a.dxf")
script(reactors.scr "ADD2" "U")
run(0 -l kvtest -i a.dxf -s reactors.scr -o c.dxf)
expect_in_order("${last_output}" "kvtest reactor: beginDwgOpen a.dxf" "kvtest reactor: dwgFileOpened a.dxf"
                "kvtest reactor: endDwgOpen a.dxf" "kvtest reactor: commandWillStart ADD2"
                "kvtest reactor: commandEnded ADD2" "kvtest reactor: commandWillStart U"
                "kvtest reactor: commandEnded U" "kvtest reactor: saveComplete c.dxf" "kvtest reactor: beginQuit"
                "kvtest reactor: quitWillStart" "kvtest reactor: databaseToBeDestroyed" "kvtest.dbx unloaded")
