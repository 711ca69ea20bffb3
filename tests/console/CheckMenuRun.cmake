# The extension's menu through the console, in runs that keep the registry
# under the root R: the ribbon command writes the menu file, loads it as the
# group PATHORA into pull-down slot 20 and makes its tab active; the same
# run again finds everything current and writes nothing; the toolbar command
# shows the toolbar "Pathora".
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DWORK=<scratch folder> -P CheckMenuRun.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

use_example_root()
file(WRITE "${WORK}/ribbon.scr" "ShowPathoraRibbon\n")
file(WRITE "${WORK}/toolbar.scr" "ShowPathoraToolbar\n")

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -s "${WORK}/ribbon.scr")
if(NOT last_output MATCHES "Customization file loaded successfully\\. Customization Group: PATHORA\n")
  fail("the menu was not loaded:\n${last_output}")
endif()
if(NOT last_output MATCHES "Ribbon tab PATHORA\\.BRDLQZRBNU_0001 is active\\.")
  fail("the product's tab is not active:\n${last_output}")
endif()
file(GLOB_RECURSE menus "${root}/swpc230.cui")
list(LENGTH menus count)
if(NOT count EQUAL 1)
  fail("the menus folder does not hold swpc230.cui: ${menus}")
endif()
get_filename_component(folder "${menus}" DIRECTORY)
foreach(library swpc230.dll swpc230_light.dll)
  if(NOT EXISTS "${folder}/${library}")
    fail("the icon library ${library} was not copied beside the menu")
  endif()
endforeach()
file(READ "${root}/kovex-registry.txt" kept)
if(NOT kept MATCHES "str Pop20=PATHORA\\.POP1\n")
  fail("pull-down slot 20 does not show the group's menu:\n${kept}")
endif()
file(TIMESTAMP "${menus}" written "%Y-%m-%dT%H:%M:%S" UTC)
file(SIZE "${menus}" size)

# Everything is current: nothing is written or loaded.
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -s "${WORK}/ribbon.scr")
if(last_output MATCHES "Customization file loaded")
  fail("the second run loaded the menu again:\n${last_output}")
endif()
file(TIMESTAMP "${menus}" again "%Y-%m-%dT%H:%M:%S" UTC)
if(NOT again STREQUAL written)
  fail("the second run wrote the menu file again (${written} -> ${again})")
endif()

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -s "${WORK}/toolbar.scr")
if(NOT last_output MATCHES "Toolbar Pathora shown\\.")
  fail("the toolbar was not shown:\n${last_output}")
endif()
message(STATUS "The menu is written once, loaded and shown as expected (${size} bytes).")
