# The road-design host hands a roundabout to the core extension through its
# model exchange, over a copy of the example root R:
#   kovex -l swpc230_CRX --root R
#   kovex --landrix -l swpc230_CRX --root R -i R/Documents/Pathora/qmx-roads.dxf
#         -s R/Documents/Pathora/qmx-import.scr -o R/Documents/Pathora/qmx-out.dxf --plot qmx-out.png
# The plain host loads the core extension quietly; in the road-design host
# the script imports the record file twice: the interface version is
# accepted and both imports answer true without a word on blend points, and
# the saved drawing holds one roundabout of four arms, "Example Roundabout",
# centred at (0,0), its arms numbered 1 to 4 before their roads' names, which
# the picture shows with its island's kerb and a clear carriageway. A file
# announcing interface version 2 is refused and imports nothing: the import
# fails, and with it the script (3); so does a file that is no record file.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DPICTURE_TOOL=<host_swept_path_picture> -DWORK=<scratch folder> -P CheckQmxImport.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()
# The scripts name the record files without a folder: run from WORK, the
# import finds the copy's own files beside the drawing.

run_program(0 "${KOVEX}" -l swpc230_CRX --root "${root}")
if(NOT last_output MATCHES "swpc230_CRX\\.dll loaded\\.")
  fail("the plain host does not report the core extension:\n${last_output}")
endif()

run_program(0 "${KOVEX}" --landrix -l swpc230_CRX --root "${root}" -i "${drawings}/qmx-roads.dxf"
            -s "${drawings}/qmx-import.scr" -o "${drawings}/qmx-out.dxf" --plot "${WORK}/qmx-out.png")
string(REGEX MATCHALL "orvInterOp_version\\(1\\): 1901 1515 1 true\n" accepted "${last_output}")
string(REGEX MATCHALL "orvInterOp_handleRoundabout: true\n" imported "${last_output}")
list(LENGTH accepted accepted_count)
list(LENGTH imported imported_count)
if(NOT accepted_count EQUAL 2 OR NOT imported_count EQUAL 2)
  fail("the two imports were not both accepted and done:\n${last_output}")
endif()
# Every blend point of the record lies on its road, where the arm keeps it:
# no arm reports a moved blend point.
if(last_output MATCHES "blend point has been moved")
  fail("an import reports a blend point moved that lies on its road:\n${last_output}")
endif()
run_program(0 "${TOOL}" same-junction "${WORK}/tool-root" "${drawings}/qmx-out.dxf" "${drawings}/qmx-out.dxf")
if(NOT last_output MATCHES "Example Roundabout\\|type 20\\|4 arms\\|[0-9]+ in the table\\|centre 0\\.000,0\\.000")
  fail("the saved drawing does not hold the imported roundabout:\n${last_output}")
endif()
# The arms, made from the record's last to its first, carry numbers of their
# own before their roads' names, at the record's blend points 40 m out.
run_program(0 "${TOOL}" arm-lines "${WORK}/tool-root" "${drawings}/qmx-out.dxf")
foreach(arm "Arm 1 - South Road blend 0.000,-40.000" "Arm 2 - West Road blend -40.000,0.000"
            "Arm 3 - North Road blend 0.000,40.000" "Arm 4 - East Road blend 40.000,0.000")
  string(FIND "${last_output}" "\narm ${arm} " at)
  if(at EQUAL -1)
    fail("no arm \"${arm}\" in the saved drawing")
  endif()
endforeach()
# The imported roundabout's island is 30 m across with a 2 m apron, and its
# carriageway's outer edge lies 22.25 m out; its arms run along the axes.
# On the diagonals, where no arm runs, the island's kerb is drawn and the
# page shows on the carriageway (no arm's hatch covers the circle).
run_program(0 "${PICTURE_TOOL}" --probes "${root}" "${drawings}/qmx-out.dxf" "${WORK}/qmx-out.png"
            "10.607,-10.607=ink" "-10.607,10.607=ink" "13.081,-13.081=page" "14.496,-14.496=page"
            "-13.081,13.081=page" "-14.496,14.496=page")
message(STATUS "${last_output}")

# The refusal fails the import, and so the script (3), at its first import:
# nothing is imported, nothing saved, and standard error says why.
run_program(3 "${KOVEX}" --landrix -l swpc230_CRX --root "${root}" -i "${drawings}/qmx-roads.dxf"
            -s "${drawings}/qmx-import-v2.scr" -o "${WORK}/qmx-v2.dxf")
set(refused "QMXIMPORT failed (line 2): the module refuses interface version 2: nothing is imported.")
string(FIND "${last_output}" "orvInterOp_version(2): 1901 1515 1 false\n${refused}\n" in_transcript)
string(FIND "${last_errors}" "kovex: the script failed: ${refused}\n" in_errors)
if(in_transcript EQUAL -1 OR in_errors EQUAL -1 OR last_output MATCHES "orvInterOp_handleRoundabout")
  fail("a file of interface version 2 was not refused as a failure:\n${last_output}\n${last_errors}")
endif()
if(last_output MATCHES "PathoraJunction" OR EXISTS "${WORK}/qmx-v2.dxf")
  fail("a file of interface version 2 imported a roundabout, or the drawing was saved:\n${last_output}")
endif()
# A record file that is not one fails the import the same way.
file(WRITE "${WORK}/not-a-record.qmxr" "not a record file\n")
file(WRITE "${WORK}/bad-record.scr" "QMXIMPORT\n${WORK}/not-a-record.qmxr\n")
run_program(3 "${KOVEX}" --landrix -l swpc230_CRX --root "${root}" -i "${drawings}/qmx-roads.dxf"
            -s "${WORK}/bad-record.scr")
if(NOT last_output MATCHES "QMXIMPORT failed \\(line 2\\): the record file [^\n]*not-a-record\\.qmxr is refused: " OR
   NOT last_errors MATCHES "kovex: the script failed: QMXIMPORT failed")
  fail("a record file that is not one was not refused as a failure:\n${last_output}\n${last_errors}")
endif()
