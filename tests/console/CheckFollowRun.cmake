# The main road: a vehicle follows a drawn line from a console script, over a
# copy of the example root R:
#   kovex -l swpc230_KRX --root R -i R/Documents/Pathora/road.dxf -s R/Documents/Pathora/follow.scr
#         -o R/Documents/Pathora/follow-out.dxf --plot R/Documents/Pathora/follow.png
# The transcript shows the steps of the follow command in order; the saved
# drawing reopens with the road line and one path, which LIST shows as the
# rigid truck's path of the example drawing of swept paths; the picture's
# road and page probes hold. A cancelled pick or an undo afterwards leaves no
# path and ends well; a pick where nothing is drawn fails the script at its
# line; the command runs by its global name and in any letter case too.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DPICTURE_TOOL=<host_swept_path_picture>
#         -DWORK=<scratch folder> -P CheckFollowRun.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

# The lines, each a regular expression, must stand in the output in this
# order.
function(expect_in_order what)
  set(rest "${last_output}")
  foreach(pattern IN LISTS ARGN)
    string(REGEX MATCH "${pattern}.*" found "${rest}")
    if(NOT found)
      fail("${what}: \"${pattern}\" does not follow in:\n${last_output}")
    endif()
    string(REGEX REPLACE "^${pattern}" "" rest "${found}")
  endforeach()
endfunction()

use_example_root()

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/road.dxf" -s "${drawings}/follow.scr"
            -o "${drawings}/follow-out.dxf" --plot "${drawings}/follow.png")
expect_in_order("the follow command's transcript"
                "Opened [^\n]*/road\\.dxf: model space holds 1 LWPOLYLINE\\.\n"
                "Command: DriveFollow\n"
                "Host variables set for Brindel Pathora: INDEXCTL=3\n"
                "\\[SelectVehicle\\] [^\n]*\n"
                "> Rigid truck\n"
                "\\[CheckDrawingScale\\] [^\n]*\n"
                "Select the line to follow: 15,0\n"
                "\\[GetFollowSettings\\] [^\n]*\n"
                "Status: Fwd: 5\\.00km/h Min Centre Radius: 11\\.86m Length: 91\\.25m\n"
                "Status:\n"
                "Plotted [^\n]*/follow\\.png\\.\n"
                "Saved [^\n]*/follow-out\\.dxf\\.\n")

# The saved drawing, opened again and listed.
file(WRITE "${WORK}/list.scr" "LIST\nL\n\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/follow-out.dxf" -s "${WORK}/list.scr")
expect_in_order("the saved path's listing"
                "model space holds 1 LWPOLYLINE, 1 PathoraPath\\.\n"
                "Vehicle: Rigid truck\n"
                "Number of Steps : 365\n"
                "Path Length: 91\\.250000m\n")

file(MAKE_DIRECTORY "${WORK}/tools")
run_program(0 "${PICTURE_TOOL}" --road-and-page "${WORK}/tools" "${drawings}/follow-out.dxf" "${drawings}/follow.png")
message(STATUS "${last_output}")

# The road drawn mirrored, as a mirror command writes it: its LWPOLYLINE
# with the normal (0, 0, -1), the x of each vertex and each bulge of the
# opposite sign. In the world it is the same line: a pick at 15,0 finds it
# and the truck drives the same path, to the byte of the path's record
# (but for the identifier each new path is given).
cmake_policy(SET CMP0007 NEW)  # the empty values of the drawing's groups count
file(READ "${drawings}/road.dxf" road)
string(REPLACE "\r" "" road "${road}")
string(REPLACE "\n" ";" lines "${road}")
list(LENGTH lines count)
math(EXPR last "${count} - 2")
set(mirrored "")
set(within FALSE)
foreach(at RANGE 0 ${last} 2)
  math(EXPR next "${at} + 1")
  list(GET lines ${at} code)
  list(GET lines ${next} value)
  string(STRIP "${code}" code)
  if(code STREQUAL "0")
    if(within)
      string(APPEND mirrored "210\n0\n220\n0\n230\n-1\n")
    endif()
    if(value STREQUAL "LWPOLYLINE")
      set(within TRUE)
    else()
      set(within FALSE)
    endif()
  elseif(within AND (code STREQUAL "10" OR code STREQUAL "42"))
    if(value MATCHES "^-")
      string(SUBSTRING "${value}" 1 -1 value)
    else()
      set(value "-${value}")
    endif()
  endif()
  string(APPEND mirrored "${code}\n${value}\n")
endforeach()
if(NOT mirrored MATCHES "230\n-1\n")
  fail("the road line was not mirrored:\n${mirrored}")
endif()
file(WRITE "${WORK}/mirrored-road.dxf" "${mirrored}")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/mirrored-road.dxf"
            -s "${drawings}/follow.scr" -o "${WORK}/mirrored-follow-out.dxf")
expect_in_order("the follow command over the mirrored road"
                "Select the line to follow: 15,0\n"
                "Status: Fwd: 5\\.00km/h Min Centre Radius: 11\\.86m Length: 91\\.25m\n")
# The path's record: from its type to the next record.
function(path_record file out)
  file(READ "${file}" text)
  string(REPLACE "\r" "" text "${text}")
  string(FIND "${text}" "  0\nPathoraPath\n" start)
  if(start EQUAL -1)
    fail("${file} holds no path")
  endif()
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" "\n  0\n" end)
  if(end EQUAL -1)
    fail("${file}: the path record has no end")
  endif()
  string(SUBSTRING "${text}" 0 ${end} text)
  # A path is given a new identifier of its own whenever it is made, and the
  # library rows it carries the date and time (to the minute, with a
  # sequence) they were stamped: two runs a minute apart differ there alone.
  string(REGEX REPLACE "[0-9a-f]+-[0-9a-f]+-[0-9a-f]+-[0-9a-f]+-[0-9a-f]+" "<identifier>" text "${text}")
  string(REGEX REPLACE "\n 90\n2[0-9][0-9][0-9][01][0-9][0-3][0-9]\n 90\n[0-9]+" "\n<stamped>" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
path_record("${drawings}/follow-out.dxf" plain)
path_record("${WORK}/mirrored-follow-out.dxf" mirror)
if(NOT plain STREQUAL mirror)
  fail("the path along the mirrored road differs from the path along the road")
endif()

# A cancelled pick, or an undo of the command: no path is saved.
foreach(case IN ITEMS "DriveFollow\nRigid truck\n^C\n" "DriveFollow\nRigid truck\n15,0\nU\n")
  file(WRITE "${WORK}/case.scr" "${case}")
  run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/road.dxf" -s "${WORK}/case.scr"
              -o "${WORK}/case.dxf")
  run_program(0 "${KOVEX}" --root "${root}" -i "${WORK}/case.dxf")
  expect_in_order("no path after \"${case}\"" "model space holds 1 LWPOLYLINE\\.\n")
endforeach()

# The global name and any letter case run the same command.
foreach(name IN ITEMS "_lndcDriveFollow" "lndcdrivefollow")
  file(WRITE "${WORK}/case.scr" "${name}\nRigid truck\n15,0\n")
  run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/road.dxf" -s "${WORK}/case.scr"
              -o "${WORK}/case.dxf")
  expect_in_order("${name} runs the follow command"
                  "Status: Fwd: 5\\.00km/h Min Centre Radius: 11\\.86m Length: 91\\.25m\n")
  run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/case.dxf")
  expect_in_order("the path of ${name}" "model space holds 1 LWPOLYLINE, 1 PathoraPath\\.\n")
endforeach()
# A vehicle the libraries do not hold fails the script at its line;
# nothing is plotted or saved.
file(WRITE "${WORK}/bus.scr" "; a bus follows the road line\nDriveFollow\nBus\n15,0\n")
file(REMOVE "${WORK}/bus.dxf" "${WORK}/bus.png")
run_program(3 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/road.dxf" -s "${WORK}/bus.scr"
            -o "${WORK}/bus.dxf" --plot "${WORK}/bus.png")
expect_in_order("the unknown vehicle" "\\[SelectVehicle\\] [^\n]*\n" "[^\n]*\"?Bus\"?[^\n]*\\(line 3\\)")
if(EXISTS "${WORK}/bus.dxf" OR EXISTS "${WORK}/bus.png")
  fail("a failed script saved or plotted")
endif()
if(last_output MATCHES "> Bus")
  fail("the vehicle dialog took \"Bus\":\n${last_output}")
endif()

# A pick beside the road ("15,50" for "15,0") picks nothing: the follow
# command gives up, which fails the script at that line; "^C" there cancels
# on purpose, which does not (above). Nothing is plotted or saved.
file(WRITE "${WORK}/missed.scr" "DriveFollow\nRigid truck\n15,50\n")
file(REMOVE "${WORK}/missed.dxf" "${WORK}/missed.png")
run_program(3 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/road.dxf" -s "${WORK}/missed.scr"
            -o "${WORK}/missed.dxf" --plot "${WORK}/missed.png")
expect_in_order("the missed pick" "Select the line to follow: 15,50\n" "Nothing is there \\(line 3\\)\\.\n"
                "DriveFollow failed: \"15,50\" \\(line 3\\) picks nothing\\.\n")
if(EXISTS "${WORK}/missed.dxf" OR EXISTS "${WORK}/missed.png")
  fail("a failed script saved or plotted")
endif()

message(STATUS "The follow command runs from the console as expected.")
