# The roundabout a new user designs with the example script, over a copy of
# the build's example root R, after the example roundabout drawing was opened
# there (which leaves the settings' default junction standard as it was):
#   kovex -l swpc230_KRX --root R -i R/Documents/Pathora/roundabout.dxf
#   kovex -l swpc230_KRX --root R -i R/Documents/Pathora/approaches.dxf -s R/Documents/Pathora/roundabout.scr
#         -o roundabout-design.dxf --plot roundabout.png
# exits 0 without a refusal to add an arm or to drag a grip; the saved
# drawing holds the one roundabout the script makes (checked by
# host_junction_drawings main-road), which another reader (ezdxf, through
# check_roundabout_design_dxf.py) draws from its proxy graphics; the picture
# shows the central island's kerb in ink at its east and south points, the
# page on the circulatory carriageway south of the island, where no arm
# runs, and the page beyond the roundabout.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DPICTURE_TOOL=<host_swept_path_picture> -DCHECK_DXF=<check_roundabout_design_dxf.py>
#         -DWORK=<scratch folder> -P CheckRoundaboutMainRoad.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

# First, in the same root, the example drawing that holds a roundabout is
# opened: its arms, made as it is read, take the user's default junction
# standard, and the settings keep naming it for the script after it.
set(ini "${root}/AppData/Roaming/Brindel/Pathora/Settings/swpa230.INI")
function(default_standard result)
  file(READ "${ini}" text)
  string(REGEX MATCH "DefaultJunctionStandardID=[^\r\n]*[\r\n]+DefaultJunctionStandardFile=[^\r\n]*" named "${text}")
  set(${result} "${named}" PARENT_SCOPE)
endfunction()
default_standard(named_before)
if(NOT named_before MATCHES "ID=[1-9][0-9]*[\r\n]+DefaultJunctionStandardFile=[^\r\n]*Example Junction Standards\\.KTJ$")
  fail("the example settings name no default junction standard:\n${named_before}")
endif()
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf")
default_standard(named_after)
if(NOT named_after STREQUAL named_before)
  fail("opening roundabout.dxf changed the default junction standard from\n${named_before}\nto\n${named_after}")
endif()

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/approaches.dxf" -s "${drawings}/roundabout.scr"
            -o "${WORK}/roundabout-design.dxf" --plot "${WORK}/roundabout.png")
foreach(refusal "maximum arm count reached" "Zero Length or Invalid Alignment" "too close to existing arm blend point"
        "No grip is there." "Choose a junction standard")
  if(last_output MATCHES "${refusal}")
    fail("the run answered \"${refusal}\":\n${last_output}")
  endif()
endforeach()
if(NOT EXISTS "${WORK}/roundabout-design.dxf" OR NOT EXISTS "${WORK}/roundabout.png")
  fail("the run saved no drawing or picture:\n${last_output}")
endif()

run_program(0 "${TOOL}" main-road "${WORK}/tool-root" "${WORK}/roundabout-design.dxf")
message(STATUS "${last_output}")

# Another reader draws the junction from its proxy graphics: the island's
# kerb (the example standard's 30 m island about the moved centre), the east
# arm's zebra bands, the markings and the three arms' head-up tables.
execute_process(COMMAND /usr/bin/python3 "${CHECK_DXF}" "${WORK}/roundabout-design.dxf" 15 0,-4 70,0 3
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 AND NOT result EQUAL 77)
  fail("ezdxf's check of roundabout-design.dxf failed:\n${output}\n${errors}")
endif()
message(STATUS "${output}")

# The example standard's island is 30 m across, round the centre moved to
# (0,-4), with a 2 m apron, a lane line about 22 m out and the carriageway's
# outer edge 27.25 m out. South, where no arm runs: the island's kerb is
# drawn, and the page shows on the carriageway between the apron and the
# lane line and between the lane line and the outer edge (no arm's hatch
# covers the circle); the page beyond the roundabout too.
run_program(0 "${PICTURE_TOOL}" --probes "${root}" "${WORK}/roundabout-design.dxf" "${WORK}/roundabout.png"
            "15,-4=ink" "0,-19=ink" "0,-23.5=page" "0,-29=page" "0,-60=page")
message(STATUS "${last_output}")
