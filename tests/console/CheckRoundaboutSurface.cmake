# The example roundabout's road surface through the console, over a copy of
# the build's example root R:
#   kovex -l swpc230_KRX --root R -i R/Documents/Pathora/roundabout.dxf -o r2.dxf
# ends with 0, and in r2.dxf every arm pair carries its construction
# alignment and the levelled copy that starts at the arm's start level; LIST
# on the saved roundabout gives the total area that the arms' outer kerbs,
# joined pair by pair, enclose (within 0.1 %).
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DWORK=<scratch folder> -P CheckRoundaboutSurface.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -o "${WORK}/r2.dxf")
if(NOT EXISTS "${WORK}/r2.dxf")
  fail("the console saved no drawing:\n${last_output}")
endif()
run_program(0 "${TOOL}" surface-lines "${WORK}/tool-root" "${WORK}/r2.dxf")
if(NOT last_output MATCHES "([0-9]+) pairs levelled, 0 failures; kerb area ([0-9]+)\\.([0-9]+) m2")
  fail("the surface lines of r2.dxf were not checked:\n${last_output}")
endif()
set(pairs "${CMAKE_MATCH_1}")
set(kerb "${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
if(NOT pairs EQUAL 4)
  fail("the example roundabout has ${pairs} levelled arm pairs, not 4")
endif()
message(STATUS "${last_output}")

# The junction area LIST measures over the arms' surface lines against the
# area the saved outer kerbs enclose.
file(WRITE "${WORK}/list.scr" "LIST\nALL\n\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/r2.dxf" -s "${WORK}/list.scr")
if(NOT last_output MATCHES "\nTotal Area = ([0-9]+)\\.([0-9]+)")
  fail("LIST showed no total area of the roundabout:\n${last_output}")
endif()
set(listed "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
math(EXPR listed_m2 "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\\..*" "" kerb_m2 "${kerb}")
# Whole square metres: 0.1 % of areas this size is far above a metre.
math(EXPR difference "${listed_m2} - ${kerb_m2}")
if(difference LESS 0)
  math(EXPR difference "0 - ${difference}")
endif()
math(EXPR allowed "${kerb_m2} / 1000 + 1")
if(difference GREATER allowed)
  fail("LIST's total area ${listed} m2 differs from the kerb outline's ${kerb} m2 by more than 0.1 %")
endif()
message(STATUS "LIST total area ${listed} m2, kerb outline ${kerb} m2")
