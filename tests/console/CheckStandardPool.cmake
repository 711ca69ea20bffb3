# A drawing's junction standard pool through the console: a drawing whose
# pool holds two roundabout standards, opened and saved as KVXD, and that
# opened and saved as DXF again, keeps both standards field by field.
#   kovex -l swpc230_KRX --root R -i pool.dxf -o pool2.kvxd
#   kovex -l swpc230_KRX --root R -i pool2.kvxd -o pool3.dxf
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DWORK=<scratch folder> -P CheckStandardPool.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

set(root "${WORK}/root")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${EXAMPLE_ROOT}/" DESTINATION "${root}")

run_program(0 "${TOOL}" write-pool "${root}" "${WORK}/pool.dxf")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/pool.dxf" -o "${WORK}/pool2.kvxd")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/pool2.kvxd" -o "${WORK}/pool3.dxf")
foreach(copy pool2.kvxd pool3.dxf)
  run_program(0 "${TOOL}" same-pool "${root}" "${WORK}/pool.dxf" "${WORK}/${copy}")
  message(STATUS "${copy}: ${last_output}")
endforeach()
