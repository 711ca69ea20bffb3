# The engine's self-tests through the console, over a copy of the build's
# self-test data R, twice:
#   kovex -l testhost --root R -s examples/selftest.scr
# The script runs ORVUnitTests with the output sub-folder "ci" and the
# options "OUTPUT". Each run ends with 0 and prints the protocol in its
# order, without a failed test: the core tests, the banners of every module
# suite, the acceptance tests with one processed file for each sample drawing
# (the text file beside them is never opened) and the final result 1. The
# results file beside each sample names it and holds its counts; the output
# folder keeps the named test files and no temporary one. The second run,
# where traffic keeps left (the first where it keeps right), prints the same
# protocol.
#   cmake -DKOVEX=<console> -DSELFTEST_ROOT=<self-test data> -DSCRIPT=<selftest.scr> -DWORK=<scratch folder>
#         -P CheckSelfTests.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

set(root "${WORK}/root")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${SELFTEST_ROOT}/" DESTINATION "${root}")
set(acceptance "${root}/Public/Documents/Test/AcceptanceTest")
set(output "${root}/AppData/UTTest/ci")

# The lines a run prints, in this order (each after the one before).
set(expected_lines
    "Starting CLAY Unit tests"
    "starting test 1: AutoLoad Junction Standards Test"
    "finished test: PASSED"
    "finished test: PASSED"
    "starting test 2: AutoLoad parking Standards Test"
    "starting test 3: AutoLoad Vehicle Library Test"
    "CLAY Resource String Test"
    "CLAY Resource String Translation Check Test"
    "Finishing CLAY Unit tests"
    "Starting DB Unit tests"
    "Settings File Format write-read test"
    "Compare JSON format Drawing Settings"
    "Finishing DB Unit tests"
    "Starting DRV Unit tests"
    "Starting DRV Library Names Check"
    "Vehicles with unset GUID Test"
    "Vehicle Duplicated GUID Test"
    "Starting DRV Checking Vehicles"
    "Overall Total Vehicles:- 1 (0  with issues)"
    "Vehicle Library New File Format write-read test"
    "Starting DRV Path Follow A Line Test"
    "Finishing DRV Unit tests"
    "Starting DWG Unit tests"
    "Empty CorvaldCAD Dwg File Format write-read test"
    "Finishing DWG Unit tests"
    "Starting JTN Unit tests"
    "Junction Standard File Count Test"
    "Starting JTN None-Locked Standard Check"
    "Junction Standards with unset GUID Test"
    "Junction Standard Duplicated GUID Test"
    "Junction Standard New File Format write-read test"
    "Compare JSON format Roundabout Standards"
    "Junction Create and manipulate a roudabout Test"
    "cloned 4 arm area "
    "Roundabout arm splitter tests"
    "Roundabout arm definition lines tests"
    "Roundabout arm definition lines tests with straight section in triangle"
    "Roundabout arm slip lane definition lines tests"
    "Finishing JTN Unit tests"
    "Starting PBB Unit tests"
    "Boarding Bridge Standard File Count Test"
    "Finishing PBB Unit tests"
    "Starting PRK Unit tests"
    "Parking Standard File Count Test"
    "Parking Standard New File Format write-read test"
    "Count US Standards in default file"
    "Check default standard exists"
    "BaySize; count finished test: PASSED"
    "Compare JSON format Parking Standards"
    "Create parking Row"
    "Draw 15 roadmarking count (exploding & plotting) finished test: PASSED"
    "Finishing PRK Unit tests"
    "Starting RPT Unit tests"
    "Finishing RPT Unit tests"
    "Starting VIZ Unit tests"
    "Finishing VIZ Unit tests"
    "Starting old Format And Entity Recalculation Tests"
    "Tests on File ${acceptance}/Settings.KTX"
    "Processed File finished test: PASSED"
    "Tests on File ${acceptance}/ROAD.DXF"
    "Processed File finished test: PASSED"
    "Tests on File ${acceptance}/Lanes.CVC"
    "Processed File finished test: PASSED"
    "RunORVEngineUnitTests: 1")

function(check_protocol text)
  set(rest "${text}")
  foreach(line IN LISTS expected_lines)
    string(FIND "${rest}" "${line}" at)
    if(at EQUAL -1)
      fail("the protocol lacks \"${line}\" (or has it out of order):\n${text}")
    endif()
    string(LENGTH "${line}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${rest}" ${after} -1 rest)
  endforeach()
  if(text MATCHES "FAILED")
    fail("a self-test failed:\n${text}")
  endif()
  string(REGEX MATCHALL "Processed File" processed "${text}")
  list(LENGTH processed count)
  if(NOT count EQUAL 3)
    fail("${count} files were processed, not the three sample drawings:\n${text}")
  endif()
  if(text MATCHES "notes\\.txt")
    fail("the text file was tested:\n${text}")
  endif()
endfunction()

# A new drawing's driving side follows the machine's locale: the first run
# is made where traffic keeps right, the second where it keeps left, and the
# protocol is the same.
run_program(0 "${CMAKE_COMMAND}" -E env LC_ALL=de_DE.UTF-8 "${KOVEX}" -l testhost --root "${root}" -s "${SCRIPT}")
set(first "${last_output}")
check_protocol("${first}")

foreach(name Settings.KTX ROAD.DXF Lanes.CVC)
  set(results "${acceptance}/${name}.results.txt")
  if(NOT EXISTS "${results}")
    fail("no results file beside ${name}")
  endif()
  file(READ "${results}" text)
  string(FIND "${text}" "FileName:   ${name}\n" at)
  if(NOT at EQUAL 0)
    fail("the results of ${name} do not start with its name:\n${text}")
  endif()
  foreach(label "Entities in DWG:   " "Extents in DWG:   MinX " "Grips in DWG:   ")
    string(FIND "${text}" "${label}" at)
    if(at EQUAL -1)
      fail("the results of ${name} lack \"${label}\":\n${text}")
    endif()
  endforeach()
endforeach()
if(EXISTS "${acceptance}/notes.txt.results.txt")
  fail("the text file has results")
endif()

file(GLOB kept RELATIVE "${output}" "${output}/*")
list(SORT kept)
if(NOT kept STREQUAL "EmptyDWG190010.cvc;JunctionStandard190010.ktj;ParkingStandard190010.kts;Settings190010.ktx;VehicleLibrary190010.ktl")
  fail("the output folder holds more or less than the named test files: ${kept}")
endif()

run_program(0 "${CMAKE_COMMAND}" -E env LC_ALL=en_GB.UTF-8 "${KOVEX}" -l testhost --root "${root}" -s "${SCRIPT}")
if(NOT last_output STREQUAL first)
  fail("the second run printed another protocol:\n${first}\n---\n${last_output}")
endif()
