# The example roundabout refreshed through the console, over a copy of the
# build's example root R:
#   kovex -l swpc230_KRX --root R -i R/Documents/Pathora/roundabout.dxf -s refresh.scr -o out.dxf
# (refresh.scr runs RoundaboutRefresh and answers Yes where asked). The run
# ends with 0, and in out.dxf every arm's splitter island outline is closed,
# each side's PointA lies on the outside circle of the circulatory
# carriageway, and both are what a recalculation in memory gives.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DWORK=<scratch folder> -P CheckRoundaboutIslands.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()
file(WRITE "${WORK}/refresh.scr" "RoundaboutRefresh\nYes\nYes\n")

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/refresh.scr"
            -o "${WORK}/out.dxf")
if(NOT EXISTS "${WORK}/out.dxf")
  fail("the refresh saved no drawing:\n${last_output}")
endif()
run_program(0 "${TOOL}" island-check "${WORK}/tool-root" "${WORK}/out.dxf")
if(NOT last_output MATCHES "[1-9][0-9]* islands checked, 0 differences")
  fail("the islands of out.dxf were not checked:\n${last_output}")
endif()
message(STATUS "${last_output}")
