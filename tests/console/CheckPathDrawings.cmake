# A drawing that holds a path, through the console: the object enabler is
# loaded on demand for the path's class when the drawing is read.
#   host_path_drawings write R paths.kvxd
#   kovex --root R -i paths.kvxd -o paths.dxf
#   kovex --root R -i paths.dxf -o again.kvxd
#   host_path_drawings compare R paths.kvxd again.kvxd
#   kovex --root R -i paths.kvxd --plot p.png
#   host_path_picture R paths.kvxd p.png        the path's probes in the picture
#   cmake -DKOVEX=<console> -DTOOL=<host_path_drawings> -DPICTURE_TOOL=<host_path_picture>
#         -DWORK=<scratch folder> -P CheckPathDrawings.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

function(loaded_the_object_enabler)
  if(NOT last_output MATCHES "swpa230_DBX.dbx loaded")
    fail("the object enabler was not loaded for the path:\n${last_output}")
  endif()
  if(last_output MATCHES "proxy")
    fail("the path was kept as a proxy:\n${last_output}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/root")

run_program(0 "${TOOL}" write root paths.kvxd)
run_program(0 "${KOVEX}" --root root -i paths.kvxd -o paths.dxf)
loaded_the_object_enabler()
run_program(0 "${KOVEX}" --root root -i paths.dxf -o again.kvxd)
loaded_the_object_enabler()
run_program(0 "${TOOL}" compare root paths.kvxd again.kvxd)
if(NOT last_output MATCHES "SWP03\\|3\\|12\\|3\\|Eastbound lane\\|Checked by the console")
  fail("the path record did not come back:\n${last_output}")
endif()
run_program(0 "${KOVEX}" --root root -i paths.kvxd --plot p.png)
loaded_the_object_enabler()
if(NOT EXISTS "${WORK}/p.png")
  fail("the plot was not written")
endif()
run_program(0 "${PICTURE_TOOL}" root paths.kvxd p.png)
message(STATUS "${last_output}")
