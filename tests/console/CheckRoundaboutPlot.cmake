# The example roundabout drawn by the console, over a copy of the build's
# example root R:
#   kovex -l swpc230_KRX --root R -i R/Documents/Pathora/roundabout.dxf --plot rb.png -o rb-out.dxf
# exits 0; ezdxf's recover and strict loaders read rb-out.dxf; the picture
# shows the central island's kerb (a circle of 15 m round the centre) in
# ink.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DPICTURE_TOOL=<host_swept_path_picture>
#         -DCHECK_DXF=<check_roundabout_dxf.py> -DWORK=<scratch folder> -P CheckRoundaboutPlot.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" --plot "${WORK}/rb.png"
            -o "${WORK}/rb-out.dxf")
if(NOT EXISTS "${WORK}/rb.png")
  fail("no picture was written:\n${last_output}")
endif()

execute_process(COMMAND /usr/bin/python3 "${CHECK_DXF}" "${WORK}/rb-out.dxf"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(result EQUAL 77)
  message(STATUS "${output}")
elseif(NOT result EQUAL 0)
  fail("ezdxf's check of rb-out.dxf failed:\n${output}\n${errors}")
endif()

# The example standard's island is 30 m across: its kerb passes through
# (10.607, 10.607), between the arms.
run_program(0 "${PICTURE_TOOL}" --probes "${root}" "${drawings}/roundabout.dxf" "${WORK}/rb.png"
            "10.607,10.607=ink" "-10.607,-10.607=ink" "10.607,-10.607=ink")
message(STATUS "${last_output}")

# The layers another reader finds the drawn items on: the island of the
# junction's record on its kerb layer, its name on its annotation layer,
# its markings on its marking layer.
run_program(0 "${TOOL}" island "${WORK}/tool-root" "${WORK}/rb-out.dxf")
if(NOT last_output MATCHES "island ([0-9.]+) at ([-0-9.]+,[-0-9.]+) named ([^\n]+)")
  fail("no island in the record:\n${last_output}")
endif()
execute_process(COMMAND /usr/bin/python3 "${CHECK_LAYERS}" "${WORK}/rb-out.dxf" "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}"
                        "${CMAKE_MATCH_3}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 AND NOT result EQUAL 77)
  fail("ezdxf's layer check of rb-out.dxf failed:\n${output}\n${errors}")
endif()
message(STATUS "${output}")
