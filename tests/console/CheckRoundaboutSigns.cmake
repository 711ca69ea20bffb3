# The example roundabout's signs through the console, over a copy of the
# build's example root R:
#   kovex -l swpc230_KRX --root R -i roundabout.dxf --plot rs.png
# exits 0 and the picture shows ink at the middle of every sign plate that
# drawing the roundabout's signage (host_junction_drawings sign-drawing)
# finds, with one circle a post and one line a plate. Then
#   host_junction_drawings sign-grip R roundabout.dxf   (a radial post, 2 m out)
#   kovex ... -i roundabout.dxf -s sign.scr -o r3.dxf
# with sign.scr dragging that post's grip 2 m further from the centre: the
# saved location's lateral offset is 2 m more and its post 2 m further out.
# Last the README's roundabout (roundabout.scr over approaches.dxf, its centre
# dragged 4 m south at the end), with and without --landrix:
#   host_junction_drawings sign-blocks R design.dxf
# finds for every shown sign location an anonymous container inserted at its
# post, turned with it, holding its post (a 3D solid) and its sign face.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DPICTURE_TOOL=<host_swept_path_picture> -DWORK=<scratch folder> -P CheckRoundaboutSigns.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" --plot "${WORK}/rs.png")
if(NOT EXISTS "${WORK}/rs.png")
  fail("no picture was written:\n${last_output}")
endif()

run_program(0 "${TOOL}" sign-drawing "${WORK}/tool-root" "${drawings}/roundabout.dxf")
string(STRIP "${last_output}" lines)
string(REPLACE "\n" ";" lines "${lines}")
list(POP_FRONT lines counts)
message(STATUS "${counts}")
set(probes)
foreach(plate IN LISTS lines)
  list(APPEND probes "${plate}=ink")
endforeach()
list(LENGTH probes plates)
if(NOT plates EQUAL 8)
  fail("the example roundabout draws ${plates} sign plates, not its eight:\n${last_output}")
endif()
run_program(0 "${PICTURE_TOOL}" --probes "${root}" "${drawings}/roundabout.dxf" "${WORK}/rs.png" ${probes})

run_program(0 "${TOOL}" sign-grip "${WORK}/tool-root" "${drawings}/roundabout.dxf")
string(STRIP "${last_output}" points)
string(REPLACE "\n" ";" points "${points}")
list(LENGTH points count)
if(NOT count EQUAL 2)
  fail("no radial sign post:\n${last_output}")
endif()
list(GET points 0 from)
list(GET points 1 to)
file(WRITE "${WORK}/sign.scr" "GRIPMOVE\n${from}\n${to}\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/sign.scr"
            -o "${WORK}/r3.dxf")
run_program(0 "${TOOL}" sign-moved "${WORK}/tool-root" "${drawings}/roundabout.dxf" "${WORK}/r3.dxf" 2)
message(STATUS "GRIPMOVE: ${last_output}")

foreach(edition IN ITEMS plain landrix)
  set(flags)
  if(edition STREQUAL "landrix")
    set(flags --landrix)
  endif()
  run_program(0 "${KOVEX}" ${flags} -l swpc230_KRX --root "${root}" -i "${drawings}/approaches.dxf"
              -s "${drawings}/roundabout.scr" -o "${WORK}/design-${edition}.dxf")
  execute_process(COMMAND "${TOOL}" sign-blocks "${WORK}/tool-root" "${WORK}/design-${edition}.dxf"
                  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  message(STATUS "sign containers (${edition}):\n${output}")
  if(NOT result EQUAL 0)
    fail("the README's roundabout (${edition}) keeps its signs elsewhere or empty:\n${output}${errors}")
  endif()
endforeach()
