# The taper grip of a slip lane dragged through the console, over a copy of
# the build's example root R:
#   host_junction_drawings slip-lane R roundabout.dxf slip.dxf
#       (the example roundabout with a slip lane on its east arm, D = 3 m,
#        taper ratio 10; prints the taper grip and the point 12 m past Merge)
#   kovex -l swpc230_KRX --root R -i slip.dxf -s grip.scr -o out.dxf
# with grip.scr dragging the taper grip to that point: the reread slip lane's
# entry taper ratio is 4 (12 m over D = 3 m); the drawing as written keeps 10.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DWORK=<scratch folder> -P CheckRoundaboutSlipLaneGrip.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

run_program(0 "${TOOL}" slip-lane "${WORK}/tool-root" "${drawings}/roundabout.dxf" "${WORK}/slip.dxf")
string(STRIP "${last_output}" points)
string(REPLACE "\n" ";" points "${points}")
list(LENGTH points count)
if(NOT count EQUAL 2)
  fail("no taper grip points:\n${last_output}")
endif()
list(GET points 0 from)
list(GET points 1 to)
run_program(0 "${TOOL}" slip-lane-taper "${WORK}/tool-root" "${WORK}/slip.dxf" 10)

file(WRITE "${WORK}/grip.scr" "GRIPMOVE\n${from}\n${to}\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/slip.dxf" -s "${WORK}/grip.scr"
            -o "${WORK}/out.dxf")
run_program(0 "${TOOL}" slip-lane-taper "${WORK}/tool-root" "${WORK}/out.dxf" 4)
message(STATUS "GRIPMOVE: ${last_output}")
