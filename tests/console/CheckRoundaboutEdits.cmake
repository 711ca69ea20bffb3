# MOVE and ROTATE on the example roundabout through the console, over a copy
# of the build's example root R:
#   kovex -l swpc230_KRX --root R -i roundabout.dxf -s move.scr -o moved.dxf
# with move.scr selecting everything and moving it from 0,0 to 12,-5, then
# ROTATE by 90 degrees about the roundabout's centre (the origin). The saved
# and reread roundabouts are the example's moved or turned: centre, arm
# lines and calculated points, the stored angles turned with them and the
# yield-line angles kept. GRIPMOVE "?" lists the roundabout's grips, where
# they stand and what each is; the island's listed radius grip, dragged 16 m
# out, makes a 32 m island.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DWORK=<scratch folder> -P CheckRoundaboutEdits.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

file(WRITE "${WORK}/move.scr" "MOVE\nALL\n\n0,0\n12,-5\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/move.scr"
            -o "${WORK}/moved.dxf")
run_program(0 "${TOOL}" moved-junction "${WORK}/tool-root" "${drawings}/roundabout.dxf" "${WORK}/moved.dxf" 12 -5 0)
message(STATUS "MOVE: ${last_output}")

file(WRITE "${WORK}/rotate.scr" "ROTATE\nALL\n\n0,0\n90\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/rotate.scr"
            -o "${WORK}/turned.dxf")
run_program(0 "${TOOL}" moved-junction "${WORK}/tool-root" "${drawings}/roundabout.dxf" "${WORK}/turned.dxf" 0 0 90)
message(STATUS "ROTATE: ${last_output}")

# GRIPMOVE's "?" lists the grips the picked roundabout offers, numbered in
# order, each with the point that picks it and what the roundabout calls it;
# the island's radius grip stands on the island's kerb, 15 m from the
# centre. Dragged from there to (0,-16), 16 m out, it makes the island 32 m
# across: LIST shows the area and kerb of a circle of 16 m radius.
file(WRITE "${WORK}/grips.scr" "GRIPMOVE\n?\n0,-15\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/grips.scr")
if(NOT last_output MATCHES "Select grip or \\[\\?\\]: \\?\nSelect the object whose grips to list: 0,-15\n"
   OR NOT last_output MATCHES "\nswpaJunction [0-9A-F]+ offers ([0-9]+) grips:\n")
  fail("GRIPMOVE ? did not list the roundabout's grips:\n${last_output}")
endif()
set(offered "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "\nGrip [0-9]+ at -?[0-9]+\\.[0-9][0-9][0-9],-?[0-9]+\\.[0-9][0-9][0-9]: [^\n]+" listed "${last_output}")
list(LENGTH listed count)
if(NOT count EQUAL offered OR offered LESS 10)
  fail("the roundabout offers ${offered} grips and ${count} are listed:\n${last_output}")
endif()
set(number 0)
foreach(line IN LISTS listed)
  math(EXPR number "${number} + 1")
  if(NOT line MATCHES "^\nGrip ${number} at ")
    fail("the grips are not numbered in order at grip ${number}: ${line}")
  endif()
endforeach()
if(NOT last_output MATCHES "\nGrip [0-9]+ at (-?[0-9]+)\\.([0-9][0-9][0-9]),(-?[0-9]+)\\.([0-9][0-9][0-9]): [^\n]*Adjust Island Radius\n")
  fail("no grip of the island's radius is listed:\n${last_output}")
endif()
set(grip "${CMAKE_MATCH_1}.${CMAKE_MATCH_2},${CMAKE_MATCH_3}.${CMAKE_MATCH_4}")
# In millimetres: the grip lies 15 m from the centre, within 2 mm.
set(x "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
set(y "${CMAKE_MATCH_3}${CMAKE_MATCH_4}")
string(REGEX REPLACE "^(-?)0+([0-9])" "\\1\\2" x "${x}")
string(REGEX REPLACE "^(-?)0+([0-9])" "\\1\\2" y "${y}")
math(EXPR off "${x} * ${x} + ${y} * ${y} - 15000 * 15000")
if(off LESS -60000 OR off GREATER 60000)
  fail("the island's radius grip at ${grip} does not lie on the island's kerb, 15 m from the centre")
endif()
file(WRITE "${WORK}/island.scr" "GRIPMOVE\n${grip}\n0,-16\nLIST\nALL\n\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/island.scr")
# pi 16^2 and 2 pi 16.
if(NOT last_output MATCHES "\nArea of Roundel Island = 804\\.248\n" OR
   NOT last_output MATCHES "\nLength of Roundel Island Curb = 100\\.531\n")
  fail("the island's grip dragged 16 m out did not make a 32 m island:\n${last_output}")
endif()
