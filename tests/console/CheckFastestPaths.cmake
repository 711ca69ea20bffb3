# The fastest paths of the main job's roundabout and of the four-arm example
# roundabout, measured on their drawn polylines, over a copy of the build's
# example root R:
#   kovex -l swpc230_KRX --root R -i R/.../approaches.dxf -s R/.../roundabout.scr -o design.dxf
#     (the main job: three roads, a roundabout designed on them)
#   host_junction_drawings fastest-paths R design.dxf
#   host_junction_drawings fastest-paths R R/.../roundabout.dxf
# Each drawing's roundabout has paths, and none bends tighter over any 2 m
# than 0.9 of the radius it reports, runs more than 5 cm inside the island's
# kerb plus the island offset or 10 cm beyond its entry boundary line.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DWORK=<scratch folder> -P CheckFastestPaths.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/approaches.dxf"
            -s "${drawings}/roundabout.scr" -o "${WORK}/design.dxf")
if(NOT EXISTS "${WORK}/design.dxf")
  fail("the main job saved no drawing:\n${last_output}")
endif()
foreach(drawing "${WORK}/design.dxf" "${drawings}/roundabout.dxf")
  run_program(0 "${TOOL}" fastest-paths "${WORK}/tool-root" "${drawing}")
  message(STATUS "${drawing}:\n${last_output}")
endforeach()
