# The road surface of a roundabout with crown lines and a slip lane through
# the console, over a copy of the build's example root R:
#   host_junction_drawings slip-lane R roundabout.dxf slip.dxf
#     (a slip lane on the east arm, sound: none of its geometry warnings)
#   host_junction_drawings crown-setup R slip.dxf crown.dxf
#     (crown lines on with fractions 0.5 and 0.25, surface levels on)
#   kovex -l swpc230_KRX --root R -i crown.dxf -s refresh.scr -o out.dxf
# (refresh.scr runs RoundaboutRefresh and answers Yes where asked). In
# out.dxf every arm pair's elevated outer edge and kerb and the slip lane's
# three lines hold the levels a recalculation in memory gives. Then GRIPMOVE
# drags the primary crown grip to 60 % of the way from the apron edge to the
# outside edge, and the saved primary fraction is 0.6.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DWORK=<scratch folder> -P CheckRoundaboutCrown.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

run_program(0 "${TOOL}" slip-lane "${WORK}/tool-root" "${drawings}/roundabout.dxf" "${WORK}/slip.dxf")
run_program(0 "${TOOL}" crown-setup "${WORK}/tool-root" "${WORK}/slip.dxf" "${WORK}/crown.dxf")
file(WRITE "${WORK}/refresh.scr" "RoundaboutRefresh\nYes\nYes\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/crown.dxf" -s "${WORK}/refresh.scr"
            -o "${WORK}/out.dxf")
if(NOT EXISTS "${WORK}/out.dxf")
  fail("the refresh saved no drawing:\n${last_output}")
endif()
run_program(0 "${TOOL}" crown-levels "${WORK}/tool-root" "${WORK}/out.dxf")
# The slip lane's inner line, outer line and kerb line are all levelled.
if(NOT last_output MATCHES "[1-9][0-9]* lines checked, [1-9][0-9]* levelled, 0 differences, 3 slip-lane lines")
  fail("the levels of out.dxf were not checked:\n${last_output}")
endif()
message(STATUS "${last_output}")

run_program(0 "${TOOL}" crown-grip "${WORK}/tool-root" "${WORK}/out.dxf")
string(STRIP "${last_output}" points)
string(REPLACE "\n" ";" points "${points}")
list(LENGTH points count)
if(NOT count EQUAL 2)
  fail("no crown grip points:\n${last_output}")
endif()
list(GET points 0 from)
list(GET points 1 to)
file(WRITE "${WORK}/grip.scr" "GRIPMOVE\n${from}\n${to}\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/out.dxf" -s "${WORK}/grip.scr"
            -o "${WORK}/dragged.dxf")
run_program(0 "${TOOL}" crown-fraction "${WORK}/tool-root" "${WORK}/dragged.dxf" 0.6)
message(STATUS "GRIPMOVE: ${last_output}")
