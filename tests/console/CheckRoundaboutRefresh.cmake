# The example roundabout refreshed through the console, over a copy of the
# build's example root R:
#   kovex -l swpc230_KRX --root R -i R/Documents/Pathora/roundabout.dxf -s refresh.scr -o out.dxf
# (refresh.scr runs RoundaboutRefresh and answers Yes where asked). The run
# ends with 0, and every arm of the saved junction has its adjusted alignment
# end at its intersect point on the outside circle, the blend point a
# recalculation in memory gives, and active entry, circulating and exit arcs
# of its fastest path with their radii and speeds (host_junction_drawings
# refreshed-arms).
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DWORK=<scratch folder> -P CheckRoundaboutRefresh.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()
file(WRITE "${WORK}/refresh.scr" "RoundaboutRefresh\nYes\nYes\n")

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/refresh.scr"
            -o "${WORK}/out.dxf")
if(NOT EXISTS "${WORK}/out.dxf")
  fail("the refresh saved no drawing:\n${last_output}")
endif()
run_program(0 "${TOOL}" refreshed-arms "${WORK}/tool-root" "${WORK}/out.dxf")
message(STATUS "${last_output}")
