# The example roundabout drawing through the console, over a copy of the
# build's example root R:
#   kovex -l swpc230_KRX --root R -i R/Documents/Pathora/roundabout.dxf -o r.kvxd
#   kovex -l swpc230_KRX --root R -i r.kvxd -o r2.dxf
# Reading the drawing loads the object enabler for the junction's class; each
# save keeps the roundabout as it was read, every value it files, and the
# saved DXF reads with ezdxf's recover and strict loaders.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DCHECK_DXF=<check_roundabout_dxf.py> -DWORK=<scratch folder> -P CheckRoundaboutDrawing.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -o "${WORK}/r.kvxd")
if(NOT last_output MATCHES "Opened [^\n]*/roundabout\\.dxf: model space holds 1 PathoraJunction\\.\n")
  fail("the transcript does not name the drawing and its junction:\n${last_output}")
endif()
if(last_output MATCHES "proxy")
  fail("the junction was kept as a proxy:\n${last_output}")
endif()
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/r.kvxd" -o "${WORK}/r2.dxf")
if(NOT last_output MATCHES "model space holds 1 PathoraJunction\\.\n")
  fail("the transcript does not name the junction of the saved drawing:\n${last_output}")
endif()

run_program(0 "${TOOL}" same-junction "${WORK}/tool-root" "${drawings}/roundabout.dxf" "${WORK}/r2.dxf")
if(NOT last_output MATCHES "Roundabout 1\\|type 20\\|4 arms\\|4 in the table")
  fail("the roundabout is not the example's:\n${last_output}")
endif()
message(STATUS "${last_output}")

execute_process(COMMAND /usr/bin/python3 "${CHECK_DXF}" "${WORK}/r2.dxf"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(result EQUAL 77)
  message(STATUS "${output}")
elseif(NOT result EQUAL 0)
  fail("ezdxf's check of r2.dxf failed:\n${output}\n${errors}")
endif()
message(STATUS "${output}")

# The example roundabout carries the two sign locations of its standard on
# each of its four arms, each with its sign, where the engine places them,
# under identifiers of their own.
run_program(0 "${TOOL}" sign-locations "${WORK}/tool-root" "${WORK}/r2.dxf")
if(NOT last_output MATCHES "8 sign locations with 8 signs, identifiers unique, placed as computed")
  fail("the saved roundabout lacks its sign locations:\n${last_output}")
endif()
message(STATUS "${last_output}")
