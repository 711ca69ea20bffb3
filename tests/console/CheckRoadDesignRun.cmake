# The road-design host: a vehicle follows a road-design alignment from a
# console script, over a copy of the example root R:
#   kovex --landrix -l swpc230_KRX --root R -i R/Documents/Pathora/landrix-road.dxf
#         -s R/Documents/Pathora/follow.scr -o R/Documents/Pathora/follow-alignment.dxf
# The transcript names the drawing's six road-design objects; the saved
# drawing reopens with one path, which LIST shows as the rigid truck's path
# along the road, as long as the path of the road line (91.25 m) within
# 0.1 m. A pick on the road's corridor follows the corridor's nearest centre
# line, the same road, to the millimetre. Without --landrix the same
# drawing's road-design objects are proxies and are kept as they came. The
# example roundabout designed in the road-design host keeps its six sign
# containers through a save and a second one.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DWORK=<scratch folder> -P CheckRoadDesignRun.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

function(expect_in_order what)
  set(rest "${last_output}")
  foreach(pattern IN LISTS ARGN)
    string(REGEX MATCH "${pattern}.*" found "${rest}")
    if(NOT found)
      fail("${what}: \"${pattern}\" does not follow in:\n${last_output}")
    endif()
    string(REGEX REPLACE "^${pattern}" "" rest "${found}")
  endforeach()
endfunction()

use_example_root()

set(objects "1 LNDC_ALIGNMENT, 1 LNDC_Surface, 1 LNDC_PROFILE, 1 LNDC_PROFILE_VIEW, 1 LNDC_ASSEMBLY, 1 LNDC_CORRIDOR")
run_program(0 "${KOVEX}" --landrix -l swpc230_KRX --root "${root}" -i "${drawings}/landrix-road.dxf"
            -s "${drawings}/follow.scr" -o "${drawings}/follow-alignment.dxf")
expect_in_order("the follow command along the alignment"
                "Opened [^\n]*/landrix-road\\.dxf: model space holds ${objects}\\.\n"
                "Command: DriveFollow\n"
                "> Rigid truck\n"
                "Select the line to follow: 15,0\n"
                "Status: Fwd: [^\n]* Length: [0-9.]+m\n"
                "Saved [^\n]*/follow-alignment\\.dxf\\.\n")

file(WRITE "${WORK}/list.scr" "LIST\nL\n\n")
run_program(0 "${KOVEX}" --landrix -l swpc230_KRX --root "${root}" -i "${drawings}/follow-alignment.dxf"
            -s "${WORK}/list.scr")
expect_in_order("the saved path's listing"
                "model space holds ${objects}, 1 PathoraPath\\.\n"
                "Vehicle: Rigid truck\n"
                "Path Length: [0-9.]+m\n")
string(REGEX MATCH "Path Length: ([0-9]+)\\.([0-9][0-9])[0-9]*m" length "${last_output}")
math(EXPR centimetres "${CMAKE_MATCH_1} * 100 + ${CMAKE_MATCH_2}")
math(EXPR difference "${centimetres} - 9125")
if(difference LESS -10 OR difference GREATER 10)
  fail("the path along the alignment is ${CMAKE_MATCH_1}.${CMAKE_MATCH_2} m long, not 91.25 m within 0.1 m")
endif()

string(REGEX MATCH "Path Length: ([0-9.]+)m" alignment_listing "${last_output}")
set(alignment_listing "${CMAKE_MATCH_1}")

# A pick on the corridor "Road A Corridor" (on its edge line 3.5 m left of
# the road) follows the corridor's centre line nearest to the pick, the
# road: the same path as the pick on the alignment, to the millimetre.
file(WRITE "${WORK}/follow-corridor.scr" "DriveFollow\nRigid truck\n15,3.5\n")
run_program(0 "${KOVEX}" --landrix -l swpc230_KRX --root "${root}" -i "${drawings}/landrix-road.dxf"
            -s "${WORK}/follow-corridor.scr" -o "${WORK}/follow-corridor.dxf")
expect_in_order("the follow command on the corridor"
                "Command: DriveFollow\n"
                "> Rigid truck\n"
                "Select the line to follow: 15,3.5\n"
                "Status: Fwd: [^\n]* Length: [0-9.]+m\n"
                "Saved [^\n]*/follow-corridor\\.dxf\\.\n")
run_program(0 "${KOVEX}" --landrix -l swpc230_KRX --root "${root}" -i "${WORK}/follow-corridor.dxf"
            -s "${WORK}/list.scr")
expect_in_order("the corridor path's listing" "Vehicle: Rigid truck\n" "Path Length: [0-9.]+m\n")
string(REGEX MATCH "Path Length: ([0-9.]+)m" corridor_listing "${last_output}")
set(corridor_listing "${CMAKE_MATCH_1}")
foreach(length IN ITEMS alignment_listing corridor_listing)
  string(REGEX MATCH "^([0-9]+)\\.([0-9][0-9][0-9])" parts "${${length}}")
  if(NOT parts)
    fail("the path length \"${${length}}\" has no millimetres")
  endif()
  math(EXPR ${length}_mm "${CMAKE_MATCH_1} * 1000 + ${CMAKE_MATCH_2}")
endforeach()
math(EXPR difference "${corridor_listing_mm} - ${alignment_listing_mm}")
if(difference LESS -1 OR difference GREATER 1)
  fail("the path along the corridor is ${corridor_listing} m long, the one along the alignment ${alignment_listing} m")
endif()

# The plain host: the road-design objects are proxies, written back as read.
run_program(0 "${KOVEX}" --root "${root}" -i "${drawings}/landrix-road.dxf" -o "${WORK}/plain.dxf")
expect_in_order("the plain host"
                "model space holds 1 LNDC_ALIGNMENT \\(proxy\\), 1 LNDC_Surface \\(proxy\\), 1 LNDC_PROFILE \\(proxy\\), 1 LNDC_PROFILE_VIEW \\(proxy\\), 1 LNDC_ASSEMBLY \\(proxy\\), 1 LNDC_CORRIDOR \\(proxy\\)\\.\n")
run_program(0 "${KOVEX}" --landrix --root "${root}" -i "${WORK}/plain.dxf")
expect_in_order("the road-design host after the plain one" "model space holds ${objects}\\.\n")
# The example roundabout designed in the road-design host keeps its signs
# in the drawing: a container block for each of the two sign locations of
# its three arms, beside the roundabout; saved again, it still holds them.
run_program(0 "${KOVEX}" --landrix -l swpc230_KRX --root "${root}" -i "${drawings}/approaches.dxf"
            -s "${drawings}/roundabout.scr" -o "${WORK}/roundabout-signs.dxf")
run_program(0 "${KOVEX}" --landrix -l swpc230_KRX --root "${root}" -i "${WORK}/roundabout-signs.dxf"
            -o "${WORK}/roundabout-signs-again.dxf")
expect_in_order("the roundabout's signs" "model space holds 3 LWPOLYLINE, 1 PathoraJunction, 6 INSERT\\.\n")
run_program(0 "${KOVEX}" --landrix -l swpc230_KRX --root "${root}" -i "${WORK}/roundabout-signs-again.dxf")
expect_in_order("the roundabout's signs saved again" "model space holds 3 LWPOLYLINE, 1 PathoraJunction, 6 INSERT\\.\n")
message(STATUS "The road-design host's follow run goes as expected.")
