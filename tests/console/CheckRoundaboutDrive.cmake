# A drive clicked onto the example roundabout's lanes, over a copy of the
# build's example root R:
#   kovex -l swpc230_KRX --root R -i R/Documents/Pathora/roundabout.dxf -s rb-drive.scr -o out.dxf --plot out.png
# rb-drive.scr takes the car, clicks the east entry's lane 0 20 m before the
# give-way line, then 5 m further in along the lane, then the west exit's
# lane 0 20 m beyond the roundabout, and ends the drive. The run ends with 0;
# out.dxf holds one path, linked to the junction, whose every step lies in
# the corridor of that lane to lane; the picture shows the path on the
# circulatory carriageway north of the island (right-hand traffic goes
# round anticlockwise) and the page beyond the ring between two arms.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DPICTURE_TOOL=<host_swept_path_picture> -DWORK=<scratch folder> -P CheckRoundaboutDrive.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

run_program(0 "${TOOL}" vehicle-points "${WORK}/tool-root" "${drawings}/roundabout.dxf")
string(REGEX MATCHALL "[-0-9.]+,[-0-9.]+" clicks "${last_output}")
list(LENGTH clicks count)
if(NOT count EQUAL 3)
  fail("the lane points were not found:\n${last_output}")
endif()
list(GET clicks 0 start)
list(GET clicks 1 ahead)
list(GET clicks 2 exit)
file(WRITE "${WORK}/rb-drive.scr" "DriveAuto\nCar\n${start}\n${ahead}\n${exit}\n\n")

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/rb-drive.scr"
            -o "${WORK}/out.dxf" --plot "${WORK}/out.png")
if(NOT EXISTS "${WORK}/out.dxf" OR NOT EXISTS "${WORK}/out.png")
  fail("the drive saved no drawing or picture:\n${last_output}")
endif()

run_program(0 "${TOOL}" junction-path "${WORK}/tool-root" "${WORK}/out.dxf")
if(NOT last_output MATCHES "north ([-0-9.]+,[-0-9.]+)")
  fail("the path's point north of the island was not found:\n${last_output}")
endif()
set(north "${CMAKE_MATCH_1}")
message(STATUS "${last_output}")

# The page is probed between the north and east arms, beyond the ring: at the
# plot's scale the island holds the fastest paths' radius dimensions, which
# run through its centre.
run_program(0 "${PICTURE_TOOL}" --probes "${root}" "${WORK}/out.dxf" "${WORK}/out.png" "${north}=ink" "60,60=page")
message(STATUS "${last_output}")
