# Taking the system out of a drawing from a console script, over a copy of
# the example root R: the follow run's drawing (road line and path) purged
# with "Yes" keeps only the road line and its layer, and nothing of the
# system's settings, applications, classes or the path's layer SWP01; the
# next command of the same script is refused; with "Keep" the path's pieces
# stay in model space, on the path's layer.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DWORK=<scratch folder> -P CheckPurgeRun.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/road.dxf" -s "${drawings}/follow.scr"
            -o "${drawings}/follow-out.dxf")
file(READ "${drawings}/follow-out.dxf" before)
foreach(name IN ITEMS "PathoraPath" "CVD_PATHORA_DATA")
  if(NOT before MATCHES "\n${name}\r?\n")
    fail("the follow run's drawing holds no ${name}")
  endif()
endforeach()

file(WRITE "${WORK}/purge.scr" "PurgePathora\nYes\nViewZoomIn\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/follow-out.dxf" -s "${WORK}/purge.scr"
            -o "${WORK}/purged.dxf")
string(REGEX MATCH "Command: ViewZoomIn\n\\[[^\n]*\\] Brindel Pathora is busy or was removed[^\n]*\n" refused
       "${last_output}")
if(NOT refused)
  fail("the command after the purge was not refused:\n${last_output}")
endif()
file(READ "${WORK}/purged.dxf" purged)
# No object of the system's classes, nor a class entry naming them.
foreach(name IN ITEMS "PathoraPath" "PathoraSettings" "swpaPathData" "swpaSettingsData")
  if(purged MATCHES "\n${name}\r?\n")
    fail("the purged drawing still names ${name}")
  endif()
endforeach()
# The layer the path was on held nothing else: it went with the path; the
# road's layer stays.
if(purged MATCHES "\n  2\r?\nSWP01\r?\n")
  fail("the purged drawing still holds the path's layer SWP01")
endif()
if(NOT purged MATCHES "\n  2\r?\nROAD\r?\n")
  fail("the purge took the road's layer")
endif()
foreach(name IN ITEMS "CVD_PATHORA_DATA" "PATHORAJUNCTION" "PATHORAAIRPORTSTAND" "PATHORAPARKINGROW" "PATHORAPATH"
                      "PATHORASETTINGS")
  if(purged MATCHES "\n${name}\r?\n")
    fail("the purged drawing still holds ${name}")
  endif()
endforeach()
if(NOT purged MATCHES "\nLWPOLYLINE\r?\n")
  fail("the purge took the road line too")
endif()
run_program(0 "${KOVEX}" --root "${root}" -i "${WORK}/purged.dxf")
if(NOT last_output MATCHES "model space holds 1 LWPOLYLINE\\.\n")
  fail("the purged drawing holds more than the road line:\n${last_output}")
endif()

# Kept geometry: the path's pieces stay in model space.
file(WRITE "${WORK}/keep.scr" "PurgePathora\nKeep\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/follow-out.dxf" -s "${WORK}/keep.scr"
            -o "${WORK}/kept.dxf")
run_program(0 "${KOVEX}" --root "${root}" -i "${WORK}/kept.dxf")
string(REGEX MATCH "model space holds [^\n]*\n" kept "${last_output}")
if(kept MATCHES "Pathora" OR kept MATCHES "holds 1 LWPOLYLINE\\.\n")
  fail("the kept geometry is not what the path drew: ${kept}")
endif()
file(READ "${WORK}/kept.dxf" keptFile)
if(NOT keptFile MATCHES "\n  2\r?\nSWP01\r?\n")
  fail("the kept pieces lost the path's layer SWP01")
endif()

message(STATUS "The purge runs from the console as expected.")
