# The example roundabout's sight lines through the console, over a copy of
# the build's example root R:
#   kovex -l swpc230_KRX --root R -i roundabout.dxf -s sight.scr -o out.dxf
# with sight.scr selecting the roundabout and running RoundaboutNextSightline
# exits 0, and out.dxf keeps
# one sight line per arm of the example standard's "SSD 50", the first one
# current and calculated (host_junction_drawings sight-lines).
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings> -DWORK=<scratch folder>
#         -P CheckRoundaboutSightLines.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

file(WRITE "${WORK}/sight.scr" "SELECT\nALL\n\nRoundaboutNextSightline\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/sight.scr"
            -o "${WORK}/out.dxf")
run_program(0 "${TOOL}" sight-lines "${WORK}/tool-root" "${WORK}/out.dxf")
message(STATUS "${last_output}")
