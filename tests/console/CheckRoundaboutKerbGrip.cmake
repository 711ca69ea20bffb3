# The outer kerb offset grip of the example roundabout dragged through the
# console, over a copy of the build's example root R:
#   host_junction_drawings kerb-grip R roundabout.dxf   (the grip, 2 m out)
#   kovex -l swpc230_KRX --root R -i roundabout.dxf -s grip.scr -o out.dxf
# with grip.scr dragging the east arm's entry kerb offset grip 2 m further
# out: the saved roundabout's east entry kerb offset is 2 m more and its
# outer kerb rebuilt; undone (a last line "U"), it is the input's.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DWORK=<scratch folder> -P CheckRoundaboutKerbGrip.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

run_program(0 "${TOOL}" kerb-grip "${WORK}/tool-root" "${drawings}/roundabout.dxf")
string(STRIP "${last_output}" points)
string(REPLACE "\n" ";" points "${points}")
list(LENGTH points count)
if(NOT count EQUAL 2)
  fail("no kerb grip points:\n${last_output}")
endif()
list(GET points 0 from)
list(GET points 1 to)

file(WRITE "${WORK}/grip.scr" "GRIPMOVE\n${from}\n${to}\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/grip.scr"
            -o "${WORK}/out.dxf")
run_program(0 "${TOOL}" kerb-offset "${WORK}/tool-root" "${drawings}/roundabout.dxf" "${WORK}/out.dxf" 2)
message(STATUS "GRIPMOVE: ${last_output}")

file(WRITE "${WORK}/undo.scr" "GRIPMOVE\n${from}\n${to}\nU\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/undo.scr"
            -o "${WORK}/undone.dxf")
run_program(0 "${TOOL}" kerb-offset "${WORK}/tool-root" "${drawings}/roundabout.dxf" "${WORK}/undone.dxf" 0)
message(STATUS "U: ${last_output}")
