# The 3D clearance of a path against its terrain from a console script, over
# a drawing that a test program writes: a level grid surface at z 0 and a
# box vehicle driven 30 m east over it.
#   host_path_drawings ground R ground.kvxd
#   kovex -l swpc230_KRX --root R -i ground.kvxd -s S -o out.dxf
# with S = SELECT, "L", "", InsertGroundConflict, "": the analysis starts,
# shows its progress and reports the smallest gap under the body, the box's
# 0.25 m ground clearance over the level grid; the saved drawing reads back
# with the path and its results, valid. "Cancel" at the progress stops the
# analysis, and the script still ends well; nothing of it is saved.
#   cmake -DKOVEX=<console> -DTOOL=<host_path_drawings> -DWORK=<scratch folder> -P CheckGroundConflict.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/root")
run_program(0 "${TOOL}" ground root ground.kvxd)

file(WRITE "${WORK}/ground.scr" "SELECT\nL\n\nInsertGroundConflict\n\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root root -i ground.kvxd -s ground.scr -o out.dxf)
foreach(expected IN ITEMS "Initalizing analysis\n" "Checking Path Clearance Complete: 100/100\n"
                         "Minimum gap found between the body and the ground was 0.25m\n")
  if(NOT last_output MATCHES "${expected}")
    fail("the analysis did not report \"${expected}\":\n${last_output}")
  endif()
endforeach()
run_program(0 "${KOVEX}" -l swpc230_KRX --root root -i out.dxf)
if(NOT last_output MATCHES "PathoraPath")
  fail("the saved drawing does not hold the path:\n${last_output}")
endif()
# The results are saved with the path and read back as holding for it.
run_program(0 "${TOOL}" path-clearance root out.dxf)
if(NOT last_output MATCHES "clearance [1-9][0-9]* ground lines, valid\n")
  fail("the saved path does not hold valid clearance results:\n${last_output}")
endif()

file(WRITE "${WORK}/cancel.scr" "SELECT\nL\n\nInsertGroundConflict\nCancel\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root root -i ground.kvxd -s cancel.scr -o cancelled.dxf)
if(NOT last_output MATCHES "Analysis aborted")
  fail("the cancelled analysis was not said to be aborted:\n${last_output}")
endif()
# Results of a stopped run do not hold and are not saved.
run_program(1 "${TOOL}" path-clearance root cancelled.dxf)

message(STATUS "The clearance of a path against its terrain runs from the console as expected.")
