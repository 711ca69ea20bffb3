# The design check of the main job's roundabout and of the four-arm example
# roundabout speaks in words, over a copy of the build's example root R:
#   kovex -l swpc230_KRX --root R -i R/.../approaches.dxf -s R/.../roundabout.scr -o design.dxf
#     (the main job: three roads, a roundabout designed on them)
#   kovex -l swpc230_KRX --root R -i <drawing> -s refresh.scr -o <refreshed>
#     (refresh.scr runs RoundaboutRefresh, which runs the design check, and
#     answers Yes where asked), for design.dxf, the example roundabout.dxf
#     and that roundabout with a standard asking for a 40 m island (written by
#       host_junction_drawings island-minimum R roundabout.dxf rb40.dxf 40),
#     so that at least one warning is filed;
#   host_junction_drawings warning-texts R <refreshed>
#     (runs the design check again, gives every warning its title and
#     description as the drawing does and prints them).
# No transcript, no saved drawing and no warning text shows a "[message <id>]"
# stand-in, and the island warning reads as a sentence.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DWORK=<scratch folder> -P CheckWarningWords.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()
file(WRITE "${WORK}/refresh.scr" "RoundaboutRefresh\nYes\nYes\n")

function(expect_words what text)
  if(text MATCHES "\\[message [0-9]+\\]")
    fail("${what} shows a message stand-in:\n${text}")
  endif()
endfunction()

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/approaches.dxf"
            -s "${drawings}/roundabout.scr" -o "${WORK}/design.dxf")
expect_words("the main job's transcript" "${last_output}${last_errors}")
if(NOT EXISTS "${WORK}/design.dxf")
  fail("the main job saved no drawing:\n${last_output}")
endif()

run_program(0 "${TOOL}" island-minimum "${WORK}/tool-root" "${drawings}/roundabout.dxf" "${WORK}/rb40.dxf" 40)

foreach(drawing design roundabout rb40)
  if(drawing STREQUAL "roundabout")
    set(input "${drawings}/roundabout.dxf")
  else()
    set(input "${WORK}/${drawing}.dxf")
  endif()
  run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${input}" -s "${WORK}/refresh.scr"
              -o "${WORK}/${drawing}-checked.dxf")
  expect_words("the design check of ${drawing}" "${last_output}${last_errors}")
  if(NOT EXISTS "${WORK}/${drawing}-checked.dxf")
    fail("the refresh of ${drawing} saved no drawing:\n${last_output}")
  endif()
  file(READ "${WORK}/${drawing}-checked.dxf" saved)
  expect_words("the saved ${drawing}" "${saved}")
  run_program(0 "${TOOL}" warning-texts "${WORK}/tool-root" "${WORK}/${drawing}-checked.dxf")
  expect_words("the warnings of ${drawing}" "${last_output}")
  message(STATUS "${drawing}:\n${last_output}")
  set(texts_${drawing} "${last_output}")
endforeach()

# The island below the standard's minimum: type 30 over test 14, titled by
# the type and described by the type's comparison sentence.
set(island "type 30 test 14: Center Island Diameter too small \\| The current value for Center Island Diameter")
if(NOT texts_rb40 MATCHES "${island}")
  fail("the island warning does not read as words:\n${texts_rb40}")
endif()
