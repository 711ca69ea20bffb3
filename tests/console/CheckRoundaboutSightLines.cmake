# The example roundabout's sight lines through the console, over a copy of
# the build's example root R:
#   kovex -l swpc230_KRX --root R -i roundabout.dxf -s sight.scr -o out.dxf
# with sight.scr selecting the roundabout and running RoundaboutNextSightline
# exits 0, and out.dxf keeps
# one sight line per arm of the example standard's "SSD 50", the first one
# current and calculated (host_junction_drawings sight-lines).
# With PICTURE_TOOL the run also plots (--plot sight.png): the picture shows
# ink at the middle of the current sight line, and differs there from the
# plot of the drawing as read, before any sight line is current.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings> -DWORK=<scratch folder>
#         [-DPICTURE_TOOL=<host_swept_path_picture>] -P CheckRoundaboutSightLines.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

file(WRITE "${WORK}/sight.scr" "SELECT\nALL\n\nRoundaboutNextSightline\n")
set(plot)
if(PICTURE_TOOL)
  set(plot --plot "${WORK}/sight.png")
endif()
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/sight.scr"
            -o "${WORK}/out.dxf" ${plot})
run_program(0 "${TOOL}" sight-lines "${WORK}/tool-root" "${WORK}/out.dxf")
message(STATUS "${last_output}")

if(PICTURE_TOOL)
  if(NOT EXISTS "${WORK}/sight.png")
    fail("no picture was written")
  endif()
  run_program(0 "${TOOL}" sight-line-middle "${WORK}/tool-root" "${WORK}/out.dxf")
  string(STRIP "${last_output}" middle)
  message(STATUS "the current sight line's middle: ${middle}")
  run_program(0 "${PICTURE_TOOL}" --probes "${root}" "${WORK}/out.dxf" "${WORK}/sight.png" "${middle}=ink")
  message(STATUS "${last_output}")
  # The ink there is the sight line's: the plot of the drawing as read,
  # with no current sight line, differs from it there.
  run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" --plot "${WORK}/before.png")
  run_program(0 "${PICTURE_TOOL}" --changed "${root}" "${WORK}/out.dxf" "${WORK}/sight.png" "${WORK}/before.png"
              "${middle}")
  message(STATUS "${last_output}")
endif()
