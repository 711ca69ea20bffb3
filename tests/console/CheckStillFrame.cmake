# One still frame of the 3D animation through the console, over a copy of
# the example root R:
#   kovex -l swpc230_KRX --root R -i R/Documents/Pathora/swept-path.dxf
#         -s still.scr -o still.dxf --plot still.png
# with still.scr = SELECT, ALL, "", Animate, Frame. The run ends with 0; the
# transcript shows the dialog and its answer; the saved drawing holds the
# models' block references and their blocks of 3D faces; the picture is
# written. Answered "Cancel", the dialog adds nothing.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DWORK=<scratch folder> -P CheckStillFrame.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

file(WRITE "${WORK}/still.scr" "SELECT\nALL\n\nAnimate\nFrame\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${root}/Documents/Pathora/swept-path.dxf"
            -s "${WORK}/still.scr" -o "${WORK}/still.dxf" --plot "${WORK}/still.png")
if(NOT last_output MATCHES "\\[ShowAnimationDialog\\] 2 paths\n> Frame\n")
  fail("the animation dialog did not take \"Frame\":\n${last_output}")
endif()
if(NOT EXISTS "${WORK}/still.png")
  fail("no picture was written")
endif()
file(READ "${WORK}/still.dxf" still)
string(REGEX MATCHALL "\n *0\r?\nINSERT\r?\n" inserts "${still}")
list(LENGTH inserts insertCount)
# Each path's vehicle has at least a body and two wheels.
if(insertCount LESS 6)
  fail("still.dxf holds ${insertCount} block references, fewer than two models")
endif()
if(NOT still MATCHES "\n *0\r?\n3DFACE\r?\n")
  fail("still.dxf holds no 3D faces")
endif()

file(WRITE "${WORK}/cancel.scr" "SELECT\nALL\n\nAnimate\nCancel\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${root}/Documents/Pathora/swept-path.dxf"
            -s "${WORK}/cancel.scr" -o "${WORK}/cancel.dxf")
file(READ "${WORK}/cancel.dxf" cancelled)
if(cancelled MATCHES "\n *0\r?\n3DFACE\r?\n")
  fail("a cancelled dialog built a model")
endif()
