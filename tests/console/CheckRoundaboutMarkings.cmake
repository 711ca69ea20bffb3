# The example roundabout's road markings through the console, over a copy of
# the build's example root R:
#   kovex -l swpc230_KRX --root R -i R/Documents/Pathora/roundabout.dxf --plot r.png -o r2.dxf
# exits 0; the example drawing as written and r2.dxf each carry the marking
# lines that a recalculation of the drawing as read gives, line for line and
# vertex for vertex; the picture shows the central roundel's line at its
# east point in the colour of the roundel's style element, and the page
# beyond the ring.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DPICTURE_TOOL=<host_swept_path_picture> -DWORK=<scratch folder> -P CheckRoundaboutMarkings.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" --plot "${WORK}/r.png"
            -o "${WORK}/r2.dxf")
if(NOT EXISTS "${WORK}/r2.dxf" OR NOT EXISTS "${WORK}/r.png")
  fail("the console saved no drawing or picture:\n${last_output}")
endif()

foreach(drawing "${drawings}/roundabout.dxf" "${WORK}/r2.dxf")
  run_program(0 "${TOOL}" markings-recalculated "${WORK}/tool-root" "${drawing}")
  if(NOT last_output MATCHES "[1-9][0-9]* marking lines, 0 differences")
    fail("the markings of ${drawing} were not checked:\n${last_output}")
  endif()
  message(STATUS "${drawing}: ${last_output}")
endforeach()

# The example standard's central roundel is the island's edge, 15 m out,
# drawn in the colour of its style element (20062); the page is probed
# between the north and east arms, beyond the ring (the island holds the
# fastest paths' radius dimensions).
run_program(0 "${TOOL}" element-paint "${WORK}/tool-root" "${WORK}/r2.dxf" 20062)
if(NOT last_output MATCHES "element 20062 paints ([0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F])")
  fail("the roundel's element colour was not found:\n${last_output}")
endif()
set(roundel_paint "${CMAKE_MATCH_1}")
run_program(0 "${PICTURE_TOOL}" --probes "${root}" "${WORK}/r2.dxf" "${WORK}/r.png" "15,0=${roundel_paint}"
            "60,60=page")
message(STATUS "${last_output}")
