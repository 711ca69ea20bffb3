# A roundabout designed by a console script, over a copy of the build's
# example root R:
#   kovex -l swpc230_KRX --root R -i R/Documents/Pathora/approaches.dxf
#         -s R/Documents/Pathora/roundabout.scr -o roundabout-design.dxf --plot roundabout.png
# exits 0 with no refused arm and no missed grip in its transcript, and
# writes the drawing and the picture.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DWORK=<scratch folder> -P CheckRoundaboutScript.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

set(root "${WORK}/root")
set(drawings "${root}/Documents/Pathora")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${EXAMPLE_ROOT}/" DESTINATION "${root}")

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/approaches.dxf" -s "${drawings}/roundabout.scr"
            -o "${WORK}/roundabout-design.dxf" --plot "${WORK}/roundabout.png")
set(transcript "${last_output}${last_errors}")
foreach(refusal "maximum arm count reached" "Zero Length or Invalid Alignment" "too close to existing arm blend point"
                "No grip is there.")
  string(FIND "${transcript}" "${refusal}" at)
  if(NOT at EQUAL -1)
    fail("the run says \"${refusal}\":\n${transcript}")
  endif()
endforeach()
foreach(written roundabout-design.dxf roundabout.png)
  if(NOT EXISTS "${WORK}/${written}")
    fail("${written} was not written:\n${transcript}")
  endif()
endforeach()
message(STATUS "${transcript}")
