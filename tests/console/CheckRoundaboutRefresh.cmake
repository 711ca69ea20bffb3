# The example roundabout refreshed through the console, over a copy of the
# build's example root R:
#   kovex -l swpc230_KRX --root R -i R/Documents/Pathora/roundabout.dxf -s refresh.scr -o out.dxf
# The run ends well, and the saved roundabout holds on every arm of its table
# the head-up entry, circulating and exit arcs of its fastest paths, active,
# with positive radii and speeds.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DSCRIPT=<refresh.scr> -DWORK=<scratch folder> -P CheckRoundaboutRefresh.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

set(root "${WORK}/root")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${EXAMPLE_ROOT}/" DESTINATION "${root}")

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${root}/Documents/Pathora/roundabout.dxf"
            -s "${SCRIPT}" -o "${WORK}/out.dxf")
run_program(0 "${TOOL}" fastest-arcs "${WORK}/tool-root" "${WORK}/out.dxf")
message(STATUS "${last_output}")
