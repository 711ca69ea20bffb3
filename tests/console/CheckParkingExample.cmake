# The example parking drawing through the console, over a copy of the
# build's example root R:
#   kovex --root R -i R/Documents/Pathora/parking.dxf --plot R/Documents/Pathora/parking.png
#         -o R/Documents/Pathora/parking-out.dxf
# Reading the drawing loads the object enabler for the rows' class; the saved
# drawing holds both rows with the bays, numbers and polygons that the
# engine computes for them; the picture shows row A's side lines in their
# colour with white bays between them. A script of GRIPMOVE, "1.6,0",
# "11.6,5" drags row A's Move Row grip: the saved row starts at (10,5).
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_parking_row_drawings>
#         -DWORK=<scratch folder> -P CheckParkingExample.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

run_program(0 "${KOVEX}" --root "${root}" -i "${drawings}/parking.dxf" --plot "${drawings}/parking.png"
            -o "${drawings}/parking-out.dxf")
if(NOT last_output MATCHES "Opened [^\n]*/parking\\.dxf: model space holds 2 PathoraParkingRow")
  fail("the transcript does not name the drawing and its two rows:\n${last_output}")
endif()
if(last_output MATCHES "proxy")
  fail("the rows were kept as proxies:\n${last_output}")
endif()

run_program(0 "${TOOL}" laid-out "${WORK}/tool-root" "${drawings}/parking-out.dxf")
if(NOT last_output MATCHES "Row A: 46 bays, side 0 1-23, side 1 24-46, 2 polygons")
  fail("row A is not the example's straight row:\n${last_output}")
endif()
if(NOT last_output MATCHES "Row B: [1-9][0-9]* bays, side 0 1-[0-9]+, side 1 [0-9]+-[0-9]+, [1-9][0-9]* polygons")
  fail("row B is not laid out into its bend:\n${last_output}")
endif()
message(STATUS "${last_output}")

run_program(0 "${TOOL}" row-picture "${WORK}/tool-root" "${drawings}/parking-out.dxf" "${drawings}/parking.png")
message(STATUS "${last_output}")

file(WRITE "${WORK}/grip.scr" "GRIPMOVE\n1.6,0\n11.6,5\n")
run_program(0 "${KOVEX}" --root "${root}" -i "${drawings}/parking.dxf" -s "${WORK}/grip.scr"
            -o "${WORK}/gripped.dxf")
run_program(0 "${TOOL}" row-start "${WORK}/tool-root" "${WORK}/gripped.dxf")
if(NOT last_output MATCHES "Row A starts at 10\\.0000,5\\.0000")
  fail("the Move Row grip did not move row A to (10,5):\n${last_output}")
endif()
