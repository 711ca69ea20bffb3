# The example roundabout's east arm follows its road line when the road is
# moved, over a copy of the build's example root R:
#   kovex -l swpc230_KRX --root R -i R/Documents/Pathora/approaches.dxf -s follow.scr -o moved-road.dxf
# with follow.scr the example's roundabout script, then LIST of the
# roundabout, MOVE of the east road line (30,0)-(160,0) 25 m north, and LIST
# again. The quantities listed after the move differ from those before it;
# the saved roundabout (host_junction_drawings arm-lines) keeps its centre at
# (0,-4) and Arm 1's alignment is the moved road, run towards the centre
# from (160,25) to (30,25), with its blend point moved from (120,0) to the
# nearest point of the new line, (120,25). Arms 2 and 3 keep their blend
# points.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DWORK=<scratch folder> -P CheckRoundaboutArmFollows.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

file(READ "${drawings}/roundabout.scr" design)
# The roundabout picked on its island's kerb, south of the moved centre;
# the road picked east of the arm's blend point, where the roundabout draws
# nothing.
file(WRITE "${WORK}/follow.scr" "${design}\nLIST\n0,-19\n\nMOVE\n150,0\n\n0,0\n0,25\nLIST\n0,-19\n\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/approaches.dxf" -s "${WORK}/follow.scr"
            -o "${WORK}/moved-road.dxf")
string(REGEX MATCHALL "\nTotal Area = [0-9.-]+\n" totals "${last_output}")
list(LENGTH totals listed)
if(NOT listed EQUAL 2)
  fail("the two listings hold ${listed} total areas, not 2:\n${last_output}")
endif()
list(GET totals 0 before)
list(GET totals 1 after)
if(before STREQUAL after)
  fail("the roundabout's total area is the same after the road moved:${before}")
endif()
string(STRIP "${before}" before)
string(STRIP "${after}" after)
message(STATUS "before the move: ${before}; after it: ${after}")

run_program(0 "${TOOL}" arm-lines "${WORK}/tool-root" "${WORK}/moved-road.dxf")
message(STATUS "${last_output}")
foreach(expected "centre 0.000,-4.000\n" "\narm Arm 1 blend 120.000,25.000 line 160.000,25.000 30.000,25.000\n"
                 "\narm Arm 2 blend 0.000,120.000 line " "\narm Arm 3 blend -120.000,0.000 line ")
  string(FIND "${last_output}" "${expected}" at)
  if(at EQUAL -1)
    fail("the saved roundabout has no line \"${expected}\":\n${last_output}")
  endif()
endforeach()
