# The host's edits of the system's objects through the console, over a
# drawing that a test program writes: a line from (0,0) to (10,0) and, last, a
# path that the line is linked to (erased with it).
#   host_path_drawings linked R linked.kvxd
#   kovex -l swpc230_KRX --root R -i linked.kvxd -s S -o out.dxf
# EXPLODE takes the path apart (the question about its linked line answered
# No); SCALE is refused and changes nothing; ERASE with the question answered
# Yes takes the line with the path.
#   cmake -DKOVEX=<console> -DTOOL=<host_path_drawings> -DWORK=<scratch folder> -P CheckObjectEdits.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

function(script name)
  string(REPLACE ";" "\n" text "${ARGN}")
  file(WRITE "${WORK}/${name}" "${text}\n")
endfunction()

# Runs the console with the script on the drawing, saving to `out`.
function(edit script_file out)
  run_program(0 "${KOVEX}" -l swpc230_KRX --root root -i linked.kvxd -s ${script_file} -o ${out})
  set(last_output "${last_output}" PARENT_SCOPE)
endfunction()

# The ENTITIES section of a saved drawing (its lines ended by line feeds
# alone).
function(entities file out)
  file(READ "${WORK}/${file}" text)
  string(REPLACE "\r" "" text "${text}")
  string(FIND "${text}" "ENTITIES\n" begin)
  string(FIND "${text}" "OBJECTS\n" objects)
  math(EXPR length "${objects} - ${begin}")
  string(SUBSTRING "${text}" ${begin} ${length} section)
  set(${out} "${section}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/root")
run_program(0 "${TOOL}" linked root linked.kvxd)
run_program(0 "${KOVEX}" -l swpc230_KRX --root root -i linked.kvxd -o plain.dxf)
entities(plain.dxf plain)
if(NOT plain MATCHES "\nLINE\n" OR NOT plain MATCHES "\nPathoraPath\n")
  fail("the drawing does not hold the line and the path:\n${plain}")
endif()

# EXPLODE: the path goes, its pieces take its place; the line it is linked
# to is asked about and kept.
script(explode.scr "EXPLODE" "L" "" "No")
edit(explode.scr exploded.dxf)
if(NOT last_output MATCHES "> No")
  fail("EXPLODE did not ask about the linked line:\n${last_output}")
endif()
entities(exploded.dxf section)
if(section MATCHES "\nPathoraPath\n" OR NOT section MATCHES "\nLINE\n")
  fail("EXPLODE left the path or took the line:\n${section}")
endif()

# SCALE by 2 is refused (136): the drawing is saved as it was read, but for
# the change marker of the path's host data that every filing clears (the
# host's undo recording files the path when it is opened for the edit).
script(scale.scr "SCALE" "L" "" "0,0" "2")
edit(scale.scr scaled.dxf)
if(NOT last_output MATCHES "refused \\(136\\)")
  fail("SCALE was not refused with 136:\n${last_output}")
endif()
entities(scaled.dxf section)
set(marker "(\n140\n[^\n]+\n140\n[^\n]+\n 70\n)[0-9]+\n")
string(REGEX REPLACE "${marker}" "\\1*\n" section "${section}")
string(REGEX REPLACE "${marker}" "\\1*\n" unmarked "${plain}")
if(NOT section STREQUAL unmarked)
  fail("the refused SCALE changed the drawing:\n${section}\n---\n${unmarked}")
endif()

# ERASE of the path, the question answered Yes: the line goes too.
script(erase.scr "ERASE" "L" "" "Yes")
edit(erase.scr erased.dxf)
if(NOT last_output MATCHES "> Yes")
  fail("ERASE did not ask about the linked line:\n${last_output}")
endif()
entities(erased.dxf section)
if(section MATCHES "\nPathoraPath\n" OR section MATCHES "\nLINE\n")
  fail("ERASE left the path or its linked line:\n${section}")
endif()
# Answered No, the line stays.
script(keep.scr "ERASE" "L" "" "No")
edit(keep.scr kept.dxf)
entities(kept.dxf section)
if(section MATCHES "\nPathoraPath\n" OR NOT section MATCHES "\nLINE\n")
  fail("ERASE answered No did not keep the line alone:\n${section}")
endif()
