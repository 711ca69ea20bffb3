# A vehicle placed and driven click by click from a console script, over a
# copy of the example root R:
#   kovex -l swpc230_KRX --root R -s drive.scr -o drive.dxf --plot drive.png
# The script takes the articulated vehicle, places it at (0,0), turns it
# east, and drives to (40,0) and then (60,10) with cursor moves between the
# clicks. The saved drawing holds that one path: its start, its heading,
# and each section's end within the drive's tolerance of its click; the
# picture shows the envelope's edges where the vehicle passed (at (30,1.3)
# and (30,-1.3): it is 2.5 m wide), nothing between them (the envelope is
# drawn as its edges) and the page beside it. The transcript keeps each
# status line on a line of its own and each click after its prompt. The
# path's grip and trim edits, cancelled and undone. Cancelled at the start
# location, the drive leaves no path. A mistyped click far beyond a
# section's reach fails the drive at its line: exit 3, nothing saved or
# plotted.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_path_drawings>
#         -DPICTURE_TOOL=<host_swept_path_picture> -DSCRIPT=<drive.scr> -DWORK=<scratch folder> -P CheckDriveRun.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

# A decimal of the tool's fixed form as an integer of thousandths.
function(thousandths text out)
  if(NOT text MATCHES "^(-?)([0-9]+)\\.([0-9][0-9][0-9])$")
    fail("\"${text}\" is not a number of the tool's form")
  endif()
  math(EXPR value "${CMAKE_MATCH_2} * 1000 + ${CMAKE_MATCH_3}")
  if(CMAKE_MATCH_1)
    math(EXPR value "-${value}")
  endif()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

set(root "${WORK}/root")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${EXAMPLE_ROOT}/" DESTINATION "${root}")

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -s "${SCRIPT}" -o "${WORK}/drive.dxf"
            --plot "${WORK}/drive.png")
if(NOT last_output MATCHES "> Articulated 21 m\n")
  fail("the vehicle dialog did not take the vehicle:\n${last_output}")
endif()
# A status line printed while a prompt waits starts a line of its own, and
# the click then follows its prompt again.
if(last_output MATCHES "\\]:Status:")
  fail("a status line is glued to its prompt:\n${last_output}")
endif()
foreach(click "Position vehicle \\[Location/ZoomIn/ZoomOut/<Accept>\\]:0,0\n"
              "Drive \\[Click/[^\n]*/<eXit>\\]:40,0\n" "Drive \\[Click/[^\n]*/<eXit>\\]:60,10\n")
  if(NOT last_output MATCHES "${click}")
    fail("a click is not printed after its prompt (${click}):\n${last_output}")
  endif()
endforeach()
if(last_output MATCHES "\n(0,0|40,0|60,10)\n")
  fail("a click is printed without its prompt:\n${last_output}")
endif()
png_size("${WORK}/drive.png" width height)
if(NOT width EQUAL 2000 OR height LESS 200)
  fail("the drive's picture is ${width} x ${height}")
endif()

run_program(0 "${TOOL}" path-drive "${root}" "${WORK}/drive.dxf")
set(drive "${last_output}")
if(NOT drive MATCHES "vehicle Articulated 21 m\nstart 0\\.000,0\\.000\nheading 0\\.000\n")
  fail("the path does not start at (0,0) heading east:\n${drive}")
endif()
if(NOT drive MATCHES "paths 1\n")
  fail("the drawing does not hold one path:\n${drive}")
endif()
string(REGEX MATCHALL "section-end [^\n]*" ends "${drive}")
list(LENGTH ends count)
if(NOT count EQUAL 2)
  fail("the path does not have two driven sections:\n${drive}")
endif()
string(REGEX MATCH "tolerance ([^\n]*)" ignored "${drive}")
thousandths("${CMAKE_MATCH_1}" tolerance)
# A millimetre more for the tool's rounding.
math(EXPR tolerance "${tolerance} + 1")
foreach(pair IN ITEMS "0;40000;0" "1;60000;10000")
  list(GET pair 0 index)
  list(GET pair 1 wantX)
  list(GET pair 2 wantY)
  list(GET ends ${index} line)
  string(REGEX MATCH "section-end ([^,]*),(.*)" ignored "${line}")
  thousandths("${CMAKE_MATCH_1}" x)
  thousandths("${CMAKE_MATCH_2}" y)
  math(EXPR dx "${x} - ${wantX}")
  math(EXPR dy "${y} - ${wantY}")
  math(EXPR off2 "${dx} * ${dx} + ${dy} * ${dy}")
  math(EXPR allowed2 "${tolerance} * ${tolerance}")
  if(off2 GREATER allowed2)
    fail("section ${index} ends off its click:\n${drive}")
  endif()
endforeach()

run_program(0 "${PICTURE_TOOL}" --probes "${root}" "${WORK}/drive.dxf" "${WORK}/drive.png" "30,1.3=ink" "30,-1.3=ink" "30,0=page" "30,-20=page")
message(STATUS "${last_output}")

# The driven path edited: a grip of its first target dragged to (40,5)
# drives it through there; cancelled at the stretch point, or undone, the
# path is as it was. A trim to the end at (30,0) ends it at its point
# nearest there; undone, it is whole again.
function(edit name)
  string(REPLACE ";" "\n" text "${ARGN}")
  file(WRITE "${WORK}/${name}.scr" "SELECT\nL\n\n${text}\n")
  run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/drive.dxf" -s "${WORK}/${name}.scr"
              -o "${WORK}/${name}.dxf")
endfunction()
function(same_path_as_driven name)
  run_program(0 "${TOOL}" same-paths "${root}" "${WORK}/drive.dxf" "${WORK}/${name}.dxf")
endfunction()

edit(grip "PathEditTarget" ":move 39,1" "40,0" ":move 40,3" "40,5" "")
run_program(0 "${TOOL}" path-targets "${root}" "${WORK}/grip.dxf")
if(NOT last_output MATCHES "^target 40\\.000,5\\.000\ntarget 60\\.000,10\\.000\n")
  fail("the grip did not move the first target to (40,5):\n${last_output}")
endif()
run_program(0 "${TOOL}" path-drive "${root}" "${WORK}/grip.dxf")
if(last_output STREQUAL drive)
  fail("the path was not driven through the moved target:\n${last_output}")
endif()
edit(grip-cancelled "PathEditTarget" ":move 39,1" "40,0" ":move 40,3" "^C" "")
same_path_as_driven(grip-cancelled)
edit(grip-undone "PathEditTarget" ":move 39,1" "40,0" ":move 40,3" "40,5" "" "U")
same_path_as_driven(grip-undone)

# An outline of the vehicle placed on the path at (30,0): listed 30 m from
# its start; undone, the path lists none.
edit(outline "PlaceOutline" ":move 30,0" "30,0" "")
run_program(0 "${TOOL}" outlines "${root}" "${WORK}/outline.dxf")
if(NOT last_output MATCHES "outline 50[67] 30\\.000\n")
  fail("no outline was placed 30 m along the path:\n${last_output}")
endif()
edit(outline-undone "PlaceOutline" ":move 30,0" "30,0" "" "U")
run_program(0 "${TOOL}" outlines "${root}" "${WORK}/outline-undone.dxf")
if(last_output MATCHES "outline ")
  fail("the undone placement left an outline:\n${last_output}")
endif()

edit(trim "PathTrimToEnd" "30,0")
run_program(0 "${TOOL}" path-targets "${root}" "${WORK}/trim.dxf")
if(NOT last_output MATCHES "end ([^,]*),([^\n]*)\n")
  fail("the trimmed drawing holds no path:\n${last_output}")
endif()
thousandths("${CMAKE_MATCH_1}" x)
thousandths("${CMAKE_MATCH_2}" y)
math(EXPR dx "${x} - 30000")
if(dx LESS -500 OR dx GREATER 500 OR y LESS -500 OR y GREATER 500)
  fail("the trim did not end the path at (30,0):\n${last_output}")
endif()
edit(trim-undone "PathTrimToEnd" "30,0" "U")
same_path_as_driven(trim-undone)

# The object commands on the driven path, picked at (30,1.3) on its
# envelope's edge. A copy dragged and placed at (0,-20) stands beside the path; given
# up at the placement, no copy is left.
function(command name)
  string(REPLACE ";" "\n" text "${ARGN}")
  file(WRITE "${WORK}/${name}.scr" "${text}\n")
  run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/drive.dxf" -s "${WORK}/${name}.scr"
              -o "${WORK}/${name}.dxf")
  set(last_output "${last_output}" PARENT_SCOPE)
endfunction()

command(copy "EditCopy" "30,1.3" ":move 0,-15" "0,-20")
run_program(0 "${TOOL}" path-drive "${root}" "${WORK}/copy.dxf")
if(NOT last_output MATCHES "paths 2\n" OR NOT last_output MATCHES "start 0\\.000,0\\.000\n"
   OR NOT last_output MATCHES "start 0\\.000,-20\\.000\n")
  fail("the copy does not stand at (0,-20) beside the path:\n${last_output}")
endif()
command(copy-cancelled "EditCopy" "30,1.3" ":move 0,-15" "^C")
same_path_as_driven(copy-cancelled)

# A grip edit: the first target's grip moved to (40,5) drives the path
# through it; a second grip picked and its move given up goes back to grip
# picking, and Enter ends the edit. Undone, the path is as it was.
command(grip-edit "GripEdit" "30,1.3" "40,0" "40,5" "60,10" "^C" "")
run_program(0 "${TOOL}" path-targets "${root}" "${WORK}/grip-edit.dxf")
if(NOT last_output MATCHES "^target 40\\.000,5\\.000\ntarget 60\\.000,10\\.000\n")
  fail("the grip edit did not move the first target alone:\n${last_output}")
endif()
command(grip-edit-undone "GripEdit" "30,1.3" "40,0" "40,5" "60,10" "^C" "" "U")
same_path_as_driven(grip-edit-undone)

# The properties of a selected path open on their page and leave it
# selected: the delete that follows takes it without asking.
command(properties "SELECT" "L" "" "PathProperties" "EditDelete")
if(NOT last_output MATCHES "\\[ConfigurePath\\] 4060")
  fail("the path's properties did not open on their page:\n${last_output}")
endif()
run_program(0 "${KOVEX}" --root "${root}" -i "${WORK}/properties.dxf")
if(last_output MATCHES "PathoraPath")
  fail("the path did not stay selected after its properties:\n${last_output}")
endif()

# Values typed into the drive's value prompt: a bearing (north) and a
# length of 30 m make the click a step to that bearing that stops after
# 30 m, short of the click; a length below 0 is refused and changes nothing.
file(WRITE "${WORK}/bearing.scr" "DriveAuto\nArticulated 21 m\n:move 5,5\n0,0\n:move 5,0\n10,0\n"
                                 "Length -3\nBearing 0\nLength 30\n:move 30,10\n30,10\n\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -s "${WORK}/bearing.scr" -o "${WORK}/bearing.dxf")
foreach(expected "> Length -3\n[ShowValuePromptDialog] Length takes a number from 0" "> Bearing 0\n> Length 30\n"
                 "Length: 30.00m")
  string(FIND "${last_output}" "${expected}" at)
  if(at EQUAL -1)
    fail("the value prompt did not take \"${expected}\":\n${last_output}")
  endif()
endforeach()
run_program(0 "${TOOL}" path-drive "${root}" "${WORK}/bearing.dxf")
string(REGEX MATCHALL "section-end [^\n]*" ends "${last_output}")
list(LENGTH ends count)
if(NOT count EQUAL 1 OR ends MATCHES "section-end 30\\.000,10\\.000")
  fail("the step did not stop after its length short of the click:\n${last_output}")
endif()

# Cancelled at the start location: no path, and the script ends well.
file(WRITE "${WORK}/cancel.scr" "DriveAuto\nArticulated 21 m\n^C\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -s "${WORK}/cancel.scr" -o "${WORK}/cancel.dxf")
run_program(0 "${KOVEX}" --root "${root}" -i "${WORK}/cancel.dxf")
if(last_output MATCHES "PathoraPath")
  fail("a cancelled placement left a path:\n${last_output}")
endif()

# A mistyped click, 6000,10 for 60,10, drives a section too long: the drive
# fails at that line, the script ends with 3, and nothing is saved or
# plotted.
file(READ "${SCRIPT}" script_text)
string(REPLACE "\n60,10\n" "\n6000,10\n" mistyped "${script_text}")
if(mistyped STREQUAL script_text)
  fail("the drive script has no click 60,10 to mistype")
endif()
file(WRITE "${WORK}/mistyped.scr" "${mistyped}")
run_program(3 "${KOVEX}" -l swpc230_KRX --root "${root}" -s "${WORK}/mistyped.scr" -o "${WORK}/mistyped.dxf"
            --plot "${WORK}/mistyped.png")
if(NOT last_output MATCHES "\nDriveAuto failed \\(line 11\\): Error - Section too long\n")
  fail("the mistyped click did not fail the drive at its line:\n${last_output}")
endif()
if(EXISTS "${WORK}/mistyped.dxf" OR EXISTS "${WORK}/mistyped.png")
  fail("the failed drive was saved or plotted")
endif()

message(STATUS "A vehicle is placed and driven click by click from the console as expected.")
