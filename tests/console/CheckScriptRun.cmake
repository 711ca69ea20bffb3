# A driving script run from a console script, over a copy of the example
# root R: the script drive names a script file, which becomes the drawing's
# script and runs nothing yet; the script drive again with "?" opens the
# script dialog, whose "Run" runs it. The vehicle it names is placed at the
# origin facing east and driven 20 m; the saved drawing holds the path.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DWORK=<scratch folder> -P CheckScriptRun.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

file(WRITE "${WORK}/drive.txt" "V Rigid truck\nP 0,0\nH 0\nF C 20\n")
file(WRITE "${WORK}/run.scr" "DriveScript\n${WORK}/drive.txt\nDriveScript\n?\nRun\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -s "${WORK}/run.scr" -o "${WORK}/run.dxf")
string(FIND "${last_output}" "[LoadScript] ${WORK}/drive.txt\n" loaded)
string(FIND "${last_output}" "[MaintainScript] " dialog)
string(FIND "${last_output}" "> Run\n" run)
string(FIND "${last_output}" "Script file processed" processed)
if(loaded EQUAL -1 OR dialog EQUAL -1 OR run EQUAL -1 OR processed EQUAL -1 OR NOT loaded LESS dialog
   OR NOT run LESS processed)
  fail("the script was not loaded, then run from the script dialog:\n${last_output}")
endif()
file(WRITE "${WORK}/list.scr" "LIST\nALL\n\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/run.dxf" -s "${WORK}/list.scr")
if(NOT last_output MATCHES "model space holds 1 PathoraPath\\.\n" OR NOT last_output MATCHES "Vehicle: Rigid truck\n")
  fail("the script's run did not leave its path in the drawing:\n${last_output}")
endif()

# Without "Run" the dialog runs nothing: the drawing holds no path.
file(WRITE "${WORK}/kept.scr" "DriveScript\n${WORK}/drive.txt\nDriveScript\n?\nOK\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -s "${WORK}/kept.scr" -o "${WORK}/kept.dxf")
if(last_output MATCHES "Script file processed")
  fail("the script ran without the dialog's Run:\n${last_output}")
endif()
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/kept.dxf" -s "${WORK}/list.scr")
if(last_output MATCHES "PathoraPath")
  fail("the dialog's OK made a path:\n${last_output}")
endif()
