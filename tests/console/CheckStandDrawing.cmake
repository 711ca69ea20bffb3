# The example drawing of an airport stand through the console, over a copy
# of the build's example root R:
#   kovex --root R -i R/Documents/Pathora/stand.dxf -o R/Documents/Pathora/stand-out.dxf
# Reading the drawing loads the object enabler for the stand's class, also
# after runs that loaded the extension or the core extension in the root; the
# saved drawing holds the same stand, every value it files. With --plot the
# picture shows the stand; a GRIPMOVE of the stop point's grip behind the
# line's start extends the line backwards.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_stand_drawings>
#         -DWORK=<scratch folder> -P CheckStandDrawing.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

# The stand is opened without -l in the root where the main job ran: the
# extension and the core extension each wrote their demand-load entries
# there, and the drawing still loads the object enabler for its stand.
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}")
run_program(0 "${KOVEX}" -l swpc230_CRX --root "${root}")
run_program(0 "${KOVEX}" --root "${root}" -i "${drawings}/stand.dxf" --plot "${drawings}/stand.png"
            -o "${drawings}/stand-out.dxf")
if(NOT last_output MATCHES "swpa230_DBX\\.dbx loaded\\.\n.*Opened [^\n]*/stand\\.dxf: model space holds 1 PathoraAirportStand\\.\n")
  fail("the transcript does not name the object enabler loaded, the drawing and its stand:\n${last_output}")
endif()
if(last_output MATCHES "proxy")
  fail("the stand was kept as a proxy:\n${last_output}")
endif()

run_program(0 "${TOOL}" same-stand "${WORK}/tool-root" "${drawings}/stand.dxf" "${drawings}/stand-out.dxf")
if(NOT last_output MATCHES "Stand 1\\|1 bridges \\(Example Bridge, 3 legs, 4 poses\\)\\|1 centre lines\\|1 stop points\\|1 services \\(5, 10, 15, 20 m\\)")
  fail("the stand is not the example's:\n${last_output}")
endif()
message(STATUS "${last_output}")

# The picture: the origin circle, the centre line, the stop line's label,
# the tunnel's edges up to the cab and the outer service ring are drawn,
# the page between them is white.
run_program(0 "${TOOL}" stand-picture "${WORK}/tool-root" "${drawings}/stand-out.dxf" "${drawings}/stand.png")
message(STATUS "${last_output}")

# The stop point's grip (5 markers beside it, at (25,10)) dragged behind the
# line's start: the line starts at (30,-30), 70 m long, its stop at 0.
file(WRITE "${WORK}/grip.scr" "GRIPMOVE\n25,10\n25,-30\n")
run_program(0 "${KOVEX}" --root "${root}" -i "${drawings}/stand.dxf" -s "${WORK}/grip.scr"
            -o "${WORK}/gripped.dxf")
run_program(0 "${TOOL}" stand-line "${WORK}/tool-root" "${WORK}/gripped.dxf")
if(NOT last_output MATCHES "line 30.000,-30.000 length 70.000 offset 0.000")
  fail("the grip did not extend the stand line backwards:\n${last_output}")
endif()
