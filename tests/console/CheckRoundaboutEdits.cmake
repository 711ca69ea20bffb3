# MOVE and ROTATE on the example roundabout through the console, over a copy
# of the build's example root R:
#   kovex -l swpc230_KRX --root R -i roundabout.dxf -s move.scr -o moved.dxf
# with move.scr selecting everything and moving it from 0,0 to 12,-5, then
# ROTATE by 90 degrees about the roundabout's centre (the origin). The saved
# and reread roundabouts are the example's moved or turned: centre, arm
# lines and calculated points, the stored angles turned with them and the
# yield-line angles kept.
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
