# LIST on the example roundabout through the console, over a copy of the
# build's example root R:
#   kovex -l swpc230_KRX --root R -i roundabout.dxf -s list.scr
# with list.scr listing everything. The transcript holds the roundabout's 13
# quantity lines in their order, each "<name> = <value>", the island's area
# and kerb those of the example's 30 m island.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DWORK=<scratch folder> -P CheckRoundaboutList.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()
file(WRITE "${WORK}/list.scr" "LIST\nALL\n\n")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/list.scr")

set(names "Area of Roundel Island" "Length of Roundel Island Curb" "Area of Roundel Apron"
          "Length of Roundel Apron Curb" "Area of Arm Islands" "Length of Arm Island Curbs" "Area of Arm Offside"
          "Length of Armg Offide Curbs" "Area of Blacktop" "Length of Nearside Curbs" "Total Area"
          "Extended Total Area" "Average Change in Elevation")
set(rest "${last_output}")
set(count 0)
foreach(name IN LISTS names)
  string(FIND "${rest}" "\n${name} = " at)
  if(at EQUAL -1)
    fail("no line \"${name} = ...\" after the ones before it:\n${last_output}")
  endif()
  string(SUBSTRING "${rest}" ${at} -1 rest)
  if(NOT rest MATCHES "^\n${name} = -?[0-9]+\\.[0-9][0-9][0-9]\n")
    fail("the line of ${name} has no value:\n${last_output}")
  endif()
  string(LENGTH "\n${name}" skip)
  string(SUBSTRING "${rest}" ${skip} -1 rest)
  math(EXPR count "${count} + 1")
endforeach()
# pi 15^2 and 2 pi 15.
if(NOT last_output MATCHES "\nArea of Roundel Island = 706\\.858\n" OR
   NOT last_output MATCHES "\nLength of Roundel Island Curb = 94\\.248\n")
  fail("the island's quantities are not those of a 30 m island:\n${last_output}")
endif()
message(STATUS "LIST: ${count} quantity lines")
