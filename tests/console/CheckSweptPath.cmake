# The main job's drawing of swept paths, through the console line the main
# job runs, over a copy of the example root R:
#   kovex -l swpc230_KRX --root R -i R/Documents/Pathora/swept-path.dxf
#         -o R/Documents/Pathora/swept-path-out.dxf --plot R/Documents/Pathora/swept-path.png
# The transcript names the drawing and its two paths and the files written;
# the start autoloaded the example vehicles; the saved drawing holds the same
# paths; a second run writes the same bytes; the picture's probes hold; ezdxf
# reads the saved drawing. Then the drawing is opened by a console that has
# no object enabler beside it: the paths stay proxies and are saved as they
# came.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DPATHS_TOOL=<host_path_drawings>
#         -DPICTURE_TOOL=<host_swept_path_picture> -DCHECK_DXF=<check_swept_path_dxf.py>
#         -DWORK=<scratch folder> -P CheckSweptPath.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

function(expect_in_output pattern what)
  if(NOT last_output MATCHES "${pattern}")
    fail("${what}:\n${last_output}")
  endif()
endfunction()

function(same a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${a}" "${b}" RESULT_VARIABLE differ)
  if(differ)
    fail("${a} and ${b} differ")
  endif()
endfunction()

# ezdxf's check; exit 77 means ezdxf is not installed.
function(check_with_ezdxf original saved)
  execute_process(COMMAND /usr/bin/python3 "${CHECK_DXF}" "${original}" "${saved}" ${ARGN}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(result EQUAL 77)
    message(STATUS "${output}")
  elseif(NOT result EQUAL 0)
    fail("ezdxf's check of ${saved} failed:\n${output}\n${errors}")
  endif()
endfunction()

use_example_root()

macro(run_main_job)
  run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/swept-path.dxf"
              -o "${drawings}/swept-path-out.dxf" --plot "${drawings}/swept-path.png")
endmacro()

run_main_job()
expect_in_output("Opened [^\n]*/swept-path\\.dxf: model space holds 1 LWPOLYLINE, 2 PathoraPath\\.\n"
                 "the transcript does not name the drawing and its two paths")
expect_in_output("Plotted [^\n]*/swept-path\\.png\\.\n" "the transcript does not name the picture")
expect_in_output("Saved [^\n]*/swept-path-out\\.dxf\\.\n" "the transcript does not name the saved drawing")
if(last_output MATCHES "proxy")
  fail("the paths were kept as proxies:\n${last_output}")
endif()

# The engine's start loaded the example vehicles from the library folder.
file(READ "${root}/AppData/Roaming/Brindel/Pathora/Settings/log.csv" log)
if(NOT log MATCHES ",ReadInVehicleLibrary,[^\r\n]*Example Vehicles\\.KTL,1\r?\n")
  fail("the log does not show the example vehicles loaded at the start:\n${log}")
endif()

# The saved drawing holds the paths that were opened.
file(MAKE_DIRECTORY "${WORK}/tools")
run_program(0 "${PATHS_TOOL}" same-paths tools "${drawings}/swept-path.dxf" "${drawings}/swept-path-out.dxf")
expect_in_output("SWP01\\|Articulated 21 m\\|2 units\\|[0-9]+ points\\|Body and Chassis Envelopes"
                 "the articulated vehicle's path is not the first")
expect_in_output("SWP02\\|Rigid truck\\|1 units\\|[0-9]+ points\\|Body and Chassis Envelopes"
                 "the rigid truck's path is not the second")

# A second run replaces the outputs with the same bytes.
file(COPY_FILE "${drawings}/swept-path-out.dxf" "${WORK}/first-out.dxf")
file(COPY_FILE "${drawings}/swept-path.png" "${WORK}/first.png")
run_main_job()
same("${drawings}/swept-path-out.dxf" "${WORK}/first-out.dxf")
same("${drawings}/swept-path.png" "${WORK}/first.png")

run_program(0 "${PICTURE_TOOL}" tools "${drawings}/swept-path-out.dxf" "${drawings}/swept-path.png")
message(STATUS "${last_output}")
if(NOT last_output MATCHES "envelope probe: window ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) at ([-0-9.]+) ([-0-9.]+) colour ([0-9A-F]+)")
  fail("the picture's check gives no envelope probe:\n${last_output}")
endif()
# ezdxf draws the saved drawing in the same window: the paths' proxy graphics
# show the envelope where the console's own picture has it.
check_with_ezdxf("${drawings}/swept-path.dxf" "${drawings}/swept-path-out.dxf" --picture "${WORK}/ezdxf.png"
                 --window ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4}
                 --probe ${CMAKE_MATCH_5} ${CMAKE_MATCH_6} ${CMAKE_MATCH_7})

# Without the object enabler: a console whose folder holds no modules, nor
# the road-design edition's library, which it asks for only with --landrix.
get_filename_component(bin "${KOVEX}" DIRECTORY)
file(MAKE_DIRECTORY "${WORK}/bare")
file(COPY "${KOVEX}" "${bin}/libkovex.so" "${bin}/libpathora_platform.so" "${bin}/kovex.lin"
     DESTINATION "${WORK}/bare")
run_program(1 "${WORK}/bare/kovex" --landrix -o "${WORK}/road.dxf")
expect_in_output("Cannot load .*liblandrix\\.so" "the console without the road-design library does not say so")
if(EXISTS "${WORK}/road.dxf")
  fail("the console without the road-design library saved a drawing")
endif()
# Its root is one where no earlier run kept the demand-load entries of the
# build's modules, which name them by their full paths.
copy_example_root("${WORK}/bare-root")
run_program(0 "${WORK}/bare/kovex" --root "${WORK}/bare-root" -i "${drawings}/swept-path.dxf" -o "${WORK}/proxies.dxf")
expect_in_output("2 objects of class swpaPathData have no module; they are kept as proxies"
                 "the run does not say, once, that the two paths are kept as proxies")
expect_in_output("model space holds 1 LWPOLYLINE, 2 PathoraPath \\(proxy\\)\\."
                 "the transcript does not count the two paths as proxies")
check_with_ezdxf("${drawings}/swept-path.dxf" "${WORK}/proxies.dxf" --unchanged)
message(STATUS "The swept-path drawing is as expected.")
