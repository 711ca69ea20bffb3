# The head-up tables of the README's roundabout (roundabout.scr over
# approaches.dxf, its centre dragged 4 m south at the end), over a copy of
# the build's example root R:
#   kovex -l swpc230_KRX --root R -i approaches.dxf -s roundabout.scr -o design.dxf --plot design.png
#   kovex -l swpc230_KRX --root R -i design.dxf --plot reopened.png
# exit 0; host_junction_drawings hud-tables finds a table at each of the
# three arms, its lines 1.5 m apart (zoom 100 %) and its texts 0.975 m high,
# each along its table's turn or half round from it so that none reads
# upside down; both pictures show ink at the middle of every table, where
# the moved roundabout places it.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DPICTURE_TOOL=<host_swept_path_picture> -DWORK=<scratch folder> -P CheckRoundaboutTables.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/approaches.dxf"
            -s "${drawings}/roundabout.scr" -o "${WORK}/design.dxf" --plot "${WORK}/design.png")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/design.dxf" --plot "${WORK}/reopened.png")

run_program(0 "${TOOL}" hud-tables "${WORK}/tool-root" "${WORK}/design.dxf")
message(STATUS "${last_output}")
string(REGEX MATCHALL "centre [-0-9.]+,[-0-9.]+" centres "${last_output}")
list(LENGTH centres tables)
if(NOT tables EQUAL 3)
  fail("the roundabout shows ${tables} head-up tables, not one at each of its three arms:\n${last_output}")
endif()
set(probes)
foreach(centre IN LISTS centres)
  string(REPLACE "centre " "" point "${centre}")
  list(APPEND probes "${point}=ink")
endforeach()
foreach(picture IN ITEMS design reopened)
  run_program(0 "${PICTURE_TOOL}" --probes "${root}" "${WORK}/design.dxf" "${WORK}/${picture}.png" ${probes})
  message(STATUS "${picture}.png: ${last_output}")
endforeach()
