# A drawing that holds a parking row, through the console: the object enabler
# is loaded on demand for the row's class when the drawing is read, and the
# row's record survives a DXF and a KVXD save.
#   host_parking_row_drawings write R row.kvxd
#   kovex --root R -i row.kvxd -o row.dxf
#   kovex --root R -i row.dxf -o again.kvxd
#   host_parking_row_drawings compare R row.kvxd again.kvxd
#   cmake -DKOVEX=<console> -DTOOL=<host_parking_row_drawings> -DWORK=<scratch folder>
#         -P CheckParkingRowDrawings.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

function(loaded_the_object_enabler)
  if(NOT last_output MATCHES "swpa230_DBX.dbx loaded")
    fail("the object enabler was not loaded for the parking row:\n${last_output}")
  endif()
  if(last_output MATCHES "proxy")
    fail("the parking row was kept as a proxy:\n${last_output}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/root")

run_program(0 "${TOOL}" write root row.kvxd)
run_program(0 "${KOVEX}" --root root -i row.kvxd -o row.dxf)
loaded_the_object_enabler()
run_program(0 "${KOVEX}" --root root -i row.dxf -o again.kvxd)
loaded_the_object_enabler()
run_program(0 "${TOOL}" compare root row.kvxd again.kvxd)
if(NOT last_output MATCHES "North row\\|standard Default Standard [0-9]+\\|footpath -2000000.*\\|vertex 2 20,5 0.4")
  fail("the row record did not come back:\n${last_output}")
endif()
run_program(0 "${TOOL}" compare root row.kvxd row.dxf)
