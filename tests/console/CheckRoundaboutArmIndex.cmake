# The example roundabout drawing with its first arm filed under another
# ArmIndex than its arm table names, opened, plotted and saved by the
# console, over a copy of the build's example root R:
#   kovex -l swpc230_KRX --root R -i changed.dxf --plot changed.png -o saved.dxf
# A table entry that names no arm of the junction makes the junction corrupt:
# the object enabler refuses it, and the host keeps it as a proxy with its
# data, draws its proxy graphics and saves it back unchanged. A filed index
# below 1 is numbered afresh as the arm is added, which gives the first arm
# its index again: that junction reads whole.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DWORK=<scratch folder> -P CheckRoundaboutArmIndex.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()

# The values of a DXF drawing's junction: from its subclass marker to the
# end of the entity, line ends made alike.
function(junction_values file out)
  file(READ "${file}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(FIND "${text}" "\nswpaSweptonJunction\n" at)
  set(values "")
  if(at GREATER_EQUAL 0)
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" "\n  0\n" end)
    string(SUBSTRING "${text}" 0 ${end} values)
  endif()
  set(${out} "${values}" PARENT_SCOPE)
endfunction()

foreach(index 2 2147483647 0)
  set(changed "${WORK}/changed-${index}.dxf")
  run_program(0 "${TOOL}" changed-arm-index "${WORK}/tool-root" "${drawings}/roundabout.dxf" "${changed}" ${index})
  if(NOT last_output MATCHES "first arm filed with ArmIndex ${index} at line")
    fail("the tool did not change the arm's index:\n${last_output}")
  endif()
  run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${changed}" --plot "${WORK}/changed-${index}.png"
              -o "${WORK}/saved-${index}.dxf")
  if(index EQUAL 0)
    if(NOT last_output MATCHES "model space holds 1 PathoraJunction\\.\n" OR last_output MATCHES "proxy")
      fail("the junction whose first arm was filed with index 0 was not read:\n${last_output}")
    endif()
    run_program(0 "${TOOL}" same-junction "${WORK}/tool-root" "${drawings}/roundabout.dxf" "${WORK}/saved-${index}.dxf")
    continue()
  endif()
  if(NOT last_output MATCHES "Object [0-9A-F]+ of class swpaJunction cannot be read; it is kept as a proxy\\."
     OR NOT last_output MATCHES "model space holds 1 PathoraJunction \\(proxy\\)\\.\n")
    fail("the junction with arm index ${index} was not refused:\n${last_output}")
  endif()
  # The refused junction is saved back as it came: its values, the changed
  # index among them, are those of the opened drawing.
  junction_values("${changed}" before)
  junction_values("${WORK}/saved-${index}.dxf" after)
  if(before STREQUAL "" OR NOT before STREQUAL after)
    fail("the saved junction is not the one opened, with arm index ${index}")
  endif()
endforeach()
