# The parking-row commands through the console, over a copy of the build's
# example root R:
#   kovex -l swpc230_KRX --root R -s row.scr -o row.dxf --plot row.png
# NewParkingRow with the default standard, dragged and clicked at (0,0) and
# (50,0), Enter, and the side chosen above the row: the saved drawing holds
# that one row with bays on side 0 alone, it reports its 19 bays as the
# drawing's 19 (and a second such row the drawing's 38), and the picture
# shows a bay line above the row and white page below it. Ended after one point, no row is
# left. CreateAccessRoad across row A of the example's parking drawing cuts
# it in two at either side of the road. ParallelParkingRow beside the new
# row, Enter at the offset, puts a second row at the least offset the two
# rows' sides and aisle need.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_parking_row_drawings>
#         -DWORK=<scratch folder> -P CheckParkingCommands.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

function(script name)
  string(REPLACE ";" "\n" text "${ARGN}")
  file(WRITE "${WORK}/${name}.scr" "${text}\n")
endfunction()
function(rows_of file out)
  run_program(0 "${TOOL}" row-shape "${WORK}/tool-root" "${file}")
  set(${out} "${last_output}" PARENT_SCOPE)
endfunction()

script(row "NewParkingRow" "Default Standard" ":move 20,0" "0,0" ":move 30,0" "50,0" "" ":move 10,15" "10,20")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -s "${WORK}/row.scr" -o "${WORK}/row.dxf"
            --plot "${WORK}/row.png")
# The bay count the row reports last: the 50 m row keeps 2.1 m clear for the
# end island at either end, and the 45.8 m left hold 19 of the default
# standard's 2.4 m bays on one side (20 would take 48 m); the drawing holds
# no others.
function(last_bay_count out)
  string(REGEX MATCHALL "Status: Bays in row [0-9]+, bays in drawing [0-9]+" counts "${last_output}")
  if(NOT counts)
    fail("no bay count was reported:\n${last_output}")
  endif()
  list(GET counts -1 last)
  set(${out} "${last}" PARENT_SCOPE)
endfunction()
# With one row in the drawing every count the command shows, while the row
# is dragged too, is the same in the row and in the drawing.
string(REGEX MATCHALL "Status: Bays in row [0-9]+, bays in drawing [0-9]+" counts "${last_output}")
foreach(shown IN LISTS counts)
  if(shown MATCHES "row ([0-9]+), bays in drawing ([0-9]+)" AND NOT CMAKE_MATCH_1 EQUAL CMAKE_MATCH_2)
    fail("the one row's drag shows \"${shown}\": the row counted twice:\n${last_output}")
  endif()
endforeach()
last_bay_count(count)
if(NOT count STREQUAL "Status: Bays in row 19, bays in drawing 19")
  fail("the new row reports \"${count}\", not 19 bays in the row and in the drawing:\n${last_output}")
endif()
rows_of("${WORK}/row.dxf" made)
if(NOT made MATCHES "rows 1\nrow 0\\.0000,0\\.0000 50\\.0000,0\\.0000 sides 1 0\n")
  fail("the drawing does not hold the one row with bays on its left side:\n${made}")
endif()
run_program(0 "${TOOL}" row-sides-picture "${WORK}/tool-root" "${WORK}/row.dxf" "${WORK}/row.png")
message(STATUS "${last_output}")

# A second row of 19 bays, 40 m above the first, in the same drawing.
script(second "NewParkingRow" "Default Standard" ":move 20,40" "0,40" ":move 30,40" "50,40" "" ":move 10,55" "10,60")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/row.dxf" -s "${WORK}/second.scr"
            -o "${WORK}/second.dxf")
last_bay_count(count)
if(NOT count STREQUAL "Status: Bays in row 19, bays in drawing 38")
  fail("the second row reports \"${count}\", not 19 bays in the row and 38 in the drawing:\n${last_output}")
endif()

# One point and Enter: the row goes again.
script(short "NewParkingRow" "Default Standard" ":move 20,0" "0,0" "")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -s "${WORK}/short.scr" -o "${WORK}/short.dxf")
rows_of("${WORK}/short.dxf" short)
if(NOT short MATCHES "^rows 0\n")
  fail("a row of one point was left:\n${short}")
endif()

# An access road of 6 m across row A at x = 30.
script(road "CreateAccessRoad" "30,-10" "30,10" "6 1")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/parking.dxf" -s "${WORK}/road.scr"
            -o "${WORK}/road.dxf")
rows_of("${WORK}/road.dxf" cut)
if(NOT cut MATCHES "rows 3\n" OR NOT cut MATCHES "row 0\\.0000,0\\.0000 27\\.0000,0\\.0000 "
   OR NOT cut MATCHES "row 33\\.0000,0\\.0000 ")
  fail("the access road did not cut row A at x = 27 and x = 33:\n${cut}")
endif()

# A parallel row beside the new row, at its least offset above it.
script(parallel "ParallelParkingRow" "Default Standard" "25,0" ":move 25,3" "" "25,40")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/row.dxf" -s "${WORK}/parallel.scr"
            -o "${WORK}/parallel.dxf")
rows_of("${WORK}/parallel.dxf" parallel)
if(NOT parallel MATCHES "rows 2\n")
  fail("the parallel row was not made:\n${parallel}")
endif()
string(REGEX MATCHALL "row 0\\.0000,([0-9.]+) 50\\.0000,([0-9.]+) " pair "${parallel}")
if(NOT CMAKE_MATCH_1 OR NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2 OR CMAKE_MATCH_1 STREQUAL "0.0000")
  fail("the parallel row does not run level beside the first at an offset:\n${parallel}")
endif()
message(STATUS "The parallel row runs at ${CMAKE_MATCH_1} beside the first.")

message(STATUS "The parking-row commands run from the console as expected.")
