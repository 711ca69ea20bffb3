# The road-design host: a vehicle follows a road-design alignment from a
# console script, over a copy of the example root R:
#   kovex --landrix -l swpc230_KRX --root R -i R/Documents/Pathora/landrix-road.dxf
#         -s R/Documents/Pathora/follow.scr -o R/Documents/Pathora/follow-alignment.dxf
# The transcript names the drawing's four road-design objects; the saved
# drawing reopens with one path, which LIST shows as the rigid truck's path
# along the road, as long as the path of the road line (91.25 m) within
# 0.1 m. Without --landrix the same drawing's road-design objects are
# proxies and are kept as they came.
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

set(root "${WORK}/root")
set(drawings "${root}/Documents/Pathora")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${EXAMPLE_ROOT}/" DESTINATION "${root}")

set(objects "1 LNDC_ALIGNMENT, 1 LNDC_Surface, 1 LNDC_PROFILE, 1 LNDC_PROFILE_VIEW")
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

# The plain host: the road-design objects are proxies, written back as read.
run_program(0 "${KOVEX}" --root "${root}" -i "${drawings}/landrix-road.dxf" -o "${WORK}/plain.dxf")
expect_in_order("the plain host"
                "model space holds 1 LNDC_ALIGNMENT \\(proxy\\), 1 LNDC_Surface \\(proxy\\), 1 LNDC_PROFILE \\(proxy\\), 1 LNDC_PROFILE_VIEW \\(proxy\\)\\.\n")
run_program(0 "${KOVEX}" --landrix --root "${root}" -i "${WORK}/plain.dxf")
expect_in_order("the road-design host after the plain one" "model space holds ${objects}\\.\n")
message(STATUS "The road-design host's follow run goes as expected.")
