# The current sight line of the example roundabout plotted through the
# console, over a copy of the build's example root R:
#   kovex -l swpc230_KRX --root R -i R/Documents/Pathora/roundabout.dxf -s sight.scr -o out.dxf --plot sight.png
# with sight.scr stepping to the next sight line (RoundaboutNextSightline).
# The run ends with 0; out.dxf keeps a calculated sight line, and the
# picture shows ink at the middle of its first splay line.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DPICTURE_TOOL=<host_swept_path_picture> -DWORK=<scratch folder> -P CheckRoundaboutSightLines.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

set(root "${WORK}/root")
set(drawings "${root}/Documents/Pathora")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${EXAMPLE_ROOT}/" DESTINATION "${root}")
file(WRITE "${WORK}/sight.scr" "RoundaboutNextSightline\n")

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/sight.scr"
            -o "${WORK}/out.dxf" --plot "${WORK}/sight.png")
if(NOT EXISTS "${WORK}/sight.png")
  fail("no picture was written:\n${last_output}")
endif()
run_program(0 "${TOOL}" sight-lines "${WORK}/tool-root" "${WORK}/out.dxf")
string(STRIP "${last_output}" middles)
string(REPLACE "\n" ";" middles "${middles}")
set(probes)
foreach(middle IN LISTS middles)
  list(APPEND probes "${middle}=ink")
endforeach()
run_program(0 "${PICTURE_TOOL}" --probes "${root}" "${WORK}/out.dxf" "${WORK}/sight.png" ${probes})
message(STATUS "${last_output}")
