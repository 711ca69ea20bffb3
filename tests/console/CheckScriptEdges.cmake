# Where a console run meets the edges of its script, over a copy of the
# example root R:
# - two follow drives in one script: the path the first one made is not the
#   second one's selection, so the second asks for its vehicle and makes a
#   path of its own; nor does an object command take that path without
#   asking;
# - a vehicle the libraries do not hold fails the script at its line, which
#   the message names with the vehicles the libraries hold; "OK" and
#   "Cancel" answer the vehicle dialog, and a command after it runs;
# - a drawing (-o) or picture (--plot) asked for in a folder that is not
#   there is refused before the script runs: exit 5, and nothing the script
#   would have written is there;
# - the closing of the host shows no dialog line for a dialog no command
#   opened (the interactive and the core extension, in both editions of the
#   host); a dialog a command opened closes once;
# - a script that ends at a prompt, or at the first dialog of its last
#   command, fails there (3), named on standard error; one whose last
#   command is complete, or that cancels or ends a selection, ends well;
# - "-s -" runs the script piped to standard input; without it piped lines
#   are not run, and the console says so on standard error.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DWORK=<scratch folder> -P CheckScriptEdges.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

# How many times a literal text stands in the last output.
function(count_of text out)
  string(REPLACE "${text}" "\n" split "${last_output}")
  string(LENGTH "${last_output}" whole)
  string(LENGTH "${split}" rest)
  string(LENGTH "${text}" one)
  math(EXPR count "(${whole} - ${rest}) / (${one} - 1)")
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# A script of the given lines run on the road drawing; the drawing saved to
# WORK/<name>.dxf when the script ends well.
function(run_on_road expected name)
  string(REPLACE ";" "\n" text "${ARGN}")
  file(WRITE "${WORK}/${name}.scr" "${text}\n")
  run_program(${expected} "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/road.dxf"
              -s "${WORK}/${name}.scr" -o "${WORK}/${name}.dxf")
  set(last_output "${last_output}" PARENT_SCOPE)
endfunction()

# What model space of a saved drawing holds.
function(contents_of name out)
  run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/${name}.dxf")
  string(REGEX MATCH "model space holds [^\n]*" found "${last_output}")
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

use_example_root()

# Two drives in one script: each asks for its vehicle, each makes its path.
run_on_road(0 two-drives "DriveFollow" "Rigid truck" "15,0" "DriveFollow" "Articulated 21 m" "15,0")
count_of("[SelectVehicle] " asked)
if(NOT asked EQUAL 2 OR NOT last_output MATCHES "> Rigid truck\n.*> Articulated 21 m\n")
  fail("the second drive did not ask for its vehicle:\n${last_output}")
endif()
file(WRITE "${WORK}/list.scr" "LIST\nALL\n\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${WORK}/two-drives.dxf" -s "${WORK}/list.scr")
if(NOT last_output MATCHES "model space holds 1 LWPOLYLINE, 2 PathoraPath\\.\n"
   OR NOT last_output MATCHES "Vehicle: Rigid truck\n" OR NOT last_output MATCHES "Vehicle: Articulated 21 m\n")
  fail("the two drives did not make a path each:\n${last_output}")
endif()
# The drive's path is no selection of the delete after it either: the
# delete asks, and its cancel keeps the path.
run_on_road(0 drive-delete "DriveFollow" "Rigid truck" "15,0" "EditDelete" "^C")
if(NOT last_output MATCHES "Select the object to delete: \\^C\n")
  fail("the delete took the drive's path without asking:\n${last_output}")
endif()
contents_of(drive-delete held)
if(NOT held STREQUAL "model space holds 1 LWPOLYLINE, 1 PathoraPath.")
  fail("the cancelled delete did not keep the path: ${held}")
endif()

# A vehicle the libraries do not hold fails at its line with the vehicles
# they hold; nothing runs after it and nothing is saved.
file(REMOVE "${WORK}/unknown.dxf")
run_on_road(3 unknown "" "DriveFollow" "Articulated 20 m" "15,0")
string(CONCAT message "\"Articulated 20 m\" is no vehicle of the loaded libraries (line 3); they hold "
                      "\"Articulated 21 m\", \"Rigid truck\", \"Car\".\n")
string(FIND "${last_output}" "[SelectVehicle] Choose a vehicle (default: none)\n${message}" at)
if(at EQUAL -1 OR last_output MATCHES "Unknown command|Select the line to follow")
  fail("the unknown vehicle did not fail at its line:\n${last_output}")
endif()
if(EXISTS "${WORK}/unknown.dxf")
  fail("a failed script saved its drawing")
endif()
# "OK" (no default vehicle: none) and "Cancel" answer the dialog; a command
# after the dialog is left to run. None of them drives.
foreach(first IN ITEMS "OK" "Cancel" "REGEN")
  run_on_road(0 answered "DriveFollow" "${first}")
  if(first STREQUAL "REGEN")
    set(wanted "Command: REGEN\n")
  else()
    set(wanted "> ${first}\n")
  endif()
  string(FIND "${last_output}" "[SelectVehicle] Choose a vehicle (default: none)\n${wanted}" at)
  if(at EQUAL -1)
    fail("the vehicle dialog did not leave or take \"${first}\" as it should:\n${last_output}")
  endif()
  contents_of(answered held)
  if(NOT held STREQUAL "model space holds 1 LWPOLYLINE.")
    fail("\"${first}\" at the vehicle dialog drove: ${held}")
  endif()
endforeach()

# A script that ends where the user would still be asked: at a prompt, or
# while the first dialog of its last command waits for an answer its default
# does not give (the vehicle dialog of a drive with no default vehicle).
# Either fails the script (3) at the command's line, saves nothing, and names
# the failure on standard error too. A script whose last command has its
# answers, whose dialog closes with its default (the roundabout report's OK),
# or that cancels at a selection ("^C") or ends one (Enter), ends well.
# Each case: the exit code, the drawing, what the failure says, the script's
# lines.
foreach(case IN ITEMS
        "3|road|script ended while DriveFollow waited for the answer of its dialog (line 1)|DriveFollow"
        "3|road|@PROMPT_END@|DriveFollow\nRigid truck"
        "0|roundabout||RoundaboutReport"
        "0|roundabout||RoundaboutReport\nOK"
        "0|road||DriveFollow\nRigid truck\n15,0"
        "0|road||LIST\n^C"
        "0|road||LIST\n\n")
  if(NOT case MATCHES "^([0-9])\\|([a-z]+)\\|([^|]*)\\|(.*)$")
    fail("a case of the script ends is not \"code|drawing|failure|lines\": ${case}")
  endif()
  set(expected "${CMAKE_MATCH_1}")
  set(drawing "${CMAKE_MATCH_2}")
  set(said "${CMAKE_MATCH_3}")
  set(lines "${CMAKE_MATCH_4}")
  file(WRITE "${WORK}/ends.scr" "${lines}\n")
  file(REMOVE "${WORK}/ends.dxf")
  run_program(${expected} "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/${drawing}.dxf"
              -s "${WORK}/ends.scr" -o "${WORK}/ends.dxf")
  string(REPLACE "\n" " | " shown "${lines}")
  if(expected EQUAL 0)
    if(NOT EXISTS "${WORK}/ends.dxf" OR last_output MATCHES "script ended")
      fail("the script \"${shown}\" did not end well:\n${last_output}")
    endif()
    continue()
  endif()
  set(prompt_end "script ended while LNDCDRIVEFOLLOW waited for an entity (line 2)")
  string(REPLACE "@PROMPT_END@" "${prompt_end}" said "${said}")
  string(FIND "${last_output}" "\n${said}\n" in_transcript)
  string(FIND "${last_errors}" "kovex: the script failed: ${said}\n" in_errors)
  if(in_transcript EQUAL -1 OR in_errors EQUAL -1 OR EXISTS "${WORK}/ends.dxf" OR last_output MATCHES "Saved ")
    fail("the script \"${shown}\" did not fail where it ended, naming it on standard error, or saved:\n"
         "${last_output}\nstandard error:\n${last_errors}")
  endif()
endforeach()
# The vehicle dialog's failure comes right after the dialog, before anything
# the command would have done with no vehicle.
file(WRITE "${WORK}/ends.scr" "DriveFollow\n")
run_program(3 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/road.dxf" -s "${WORK}/ends.scr")
string(CONCAT expected_lines "[SelectVehicle] Choose a vehicle (default: none)\n"
              "script ended while DriveFollow waited for the answer of its dialog (line 1)\n")
string(FIND "${last_output}" "${expected_lines}" at)
if(at EQUAL -1)
  fail("the drive's dialog did not fail the script as it waited:\n${last_output}")
endif()

# Commands on standard input: "-s -" runs them as the script; without it the
# console runs none of them and says so on standard error.
file(WRITE "${WORK}/piped.scr" "DriveFollow\nRigid truck\n15,0\n")
foreach(case IN ITEMS "-s;-" "")
  file(REMOVE "${WORK}/piped.dxf")
  execute_process(COMMAND "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/road.dxf" ${case}
                          -o "${WORK}/piped.dxf"
                  WORKING_DIRECTORY "${WORK}" INPUT_FILE "${WORK}/piped.scr"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR errors MATCHES "Sanitizer|runtime error")
    fail("the run with \"${case}\" and a piped script ended with ${result}:\n${output}\n${errors}")
  endif()
  set(last_output "${output}")
  contents_of(piped held)
  if(case STREQUAL "-s;-")
    if(NOT held STREQUAL "model space holds 1 LWPOLYLINE, 1 PathoraPath." OR NOT errors STREQUAL "")
      fail("-s - did not run the piped script: ${held}\n${output}\n${errors}")
    endif()
  elseif(NOT held STREQUAL "model space holds 1 LWPOLYLINE." OR output MATCHES "Command: " OR
         NOT errors MATCHES "kovex: standard input was not read: its lines did not run \\(-s - runs them as the script\\)\n")
    fail("commands piped without -s - ran, or were dropped without a word: ${held}\n${output}\n${errors}")
  endif()
endforeach()

# A target in a folder that is not there, or under a file: refused before
# the script runs, which would write the template page.
set(template "${drawings}/template.dxf")
file(WRITE "${WORK}/a-file" "not a folder\n")
foreach(case IN ITEMS "-o;missing/out.dxf;Cannot save the drawing" "--plot;missing/out.png;Cannot plot"
                      "-o;a-file/out.dxf;Cannot save the drawing")
  list(GET case 0 option)
  list(GET case 1 target)
  list(GET case 2 what)
  file(REMOVE "${template}")
  run_program(5 "${KOVEX}" -l swpc230_KRX --root "${root}" -s "${CMAKE_CURRENT_LIST_DIR}/templates.scr" ${option}
              "${WORK}/${target}")
  get_filename_component(folder "${WORK}/${target}" DIRECTORY)
  string(FIND "${last_output}" "${what}: the folder ${folder} does not exist.\n" at)
  if(at EQUAL -1 OR last_output MATCHES "Command: ")
    fail("${option} ${target} was not refused before the script:\n${last_output}")
  endif()
  if(EXISTS "${template}" OR EXISTS "${WORK}/${target}")
    fail("${option} ${target}: the script ran or wrote its target")
  endif()
endforeach()

# The closing of the host: no dialog line of a dialog nothing opened.
foreach(run IN ITEMS "-l;swpc230_KRX" "-l;swpc230_CRX" "--landrix;-l;swpc230_CRX" "--landrix;-l;swpc230_KRX")
  run_program(0 "${KOVEX}" ${run} --root "${root}")
  if(last_output MATCHES "\\[(KillParkingRowPropertiesDialog|EditJunction|ShowRoundaboutReportDialog)\\]")
    string(REPLACE ";" " " shown "${run}")
    fail("the closing of \"kovex ${shown}\" showed a dialog nothing opened:\n${last_output}")
  endif()
endforeach()
# Dialogs a command opened: the row's properties shown beside the new row
# close once; the report, answered, shows once and does not show again at
# the close.
file(WRITE "${WORK}/row.scr" "NewParkingRow\nDefault Standard\n:move 20,0\n0,0\n:move 30,0\n50,0\n\n:move 10,15\n10,20\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -s "${WORK}/row.scr" -o "${WORK}/row.dxf")
count_of("[ShowParkingRowPropertiesDialog] " shown)
count_of("[KillParkingRowPropertiesDialog] " closed)
if(NOT shown EQUAL 1 OR NOT closed EQUAL 1)
  fail("the row's properties were shown ${shown} and closed ${closed} times, not once each:\n${last_output}")
endif()
file(WRITE "${WORK}/report.scr" "RoundaboutReport\nOK\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/report.scr")
count_of("[ShowRoundaboutReportDialog] " reported)
if(NOT reported EQUAL 1 OR last_output MATCHES "\\[EditJunction\\]")
  fail("the roundabout report was not shown once, or the editor showed unopened:\n${last_output}")
endif()

message(STATUS "The console's script edges hold.")
