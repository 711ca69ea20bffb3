# The design check of a roundabout refreshed through the console, over a copy
# of the build's example root R: the example roundabout, written by
#   host_junction_drawings island-minimum R roundabout.dxf rb40.dxf 40
# with its standard asking for a central island of at least 40 m (its island
# is 30 m across), is refreshed by
#   kovex -l swpc230_KRX --root R -i rb40.dxf -s refresh.scr -o out.dxf
# (refresh.scr runs RoundaboutRefresh and answers Yes where asked). The run
# ends with 0, and the design check of the junction in out.dxf gives it a
# warning of type 30 (too small), test 14 (central island diameter) with the
# values 30 and 40 in the reporting unit (m).
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DWORK=<scratch folder> -P CheckRoundaboutDesignCheck.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()
file(WRITE "${WORK}/refresh.scr" "RoundaboutRefresh\nYes\nYes\n")

run_program(0 "${TOOL}" island-minimum "${WORK}/tool-root" "${drawings}/roundabout.dxf" "${WORK}/rb40.dxf" 40)
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/rb40.dxf" -s "${WORK}/refresh.scr"
            -o "${WORK}/out.dxf")
if(NOT EXISTS "${WORK}/out.dxf")
  fail("the refresh saved no drawing:\n${last_output}")
endif()
run_program(0 "${TOOL}" design-warning "${WORK}/tool-root" "${WORK}/out.dxf" 30 14 30 40)
message(STATUS "${last_output}")
