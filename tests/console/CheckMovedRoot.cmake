# The example root names no path of the build: a copy of it, moved to
# another folder, works on its own files. No file of the copy names the
# build's folder; in the moved copy, run from another folder, the main job's
# follow script drives its truck, the roundabout script takes the default
# junction standard that the copy's settings name from the copy's library,
# and the model-exchange script imports the copy's record file.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DWORK=<scratch folder> -P CheckMovedRoot.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/run")
set(first "${WORK}/first")
copy_example_root("${first}")

# The build's folder, which holds the example root, in no file (binary
# files are searched for their printable runs).
get_filename_component(build_folder "${EXAMPLE_ROOT}" DIRECTORY)
file(GLOB_RECURSE files LIST_DIRECTORIES false "${first}/*")
list(LENGTH files count)
if(count LESS 20)
  fail("the copy of the example root holds only ${count} files")
endif()
foreach(path IN LISTS files)
  file(STRINGS "${path}" runs)
  string(FIND "${runs}" "${build_folder}" at)
  if(NOT at EQUAL -1)
    fail("${path} names the build's folder ${build_folder}")
  endif()
endforeach()

# Moved: the first copy is gone.
set(root "${WORK}/moved")
file(RENAME "${first}" "${root}")
set(drawings "${root}/Documents/Pathora")
set(WORK "${WORK}/run")

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/road.dxf" -s "${drawings}/follow.scr"
            -o "${drawings}/follow-out.dxf")
if(NOT last_output MATCHES "Status: Fwd: 5\\.00km/h Min Centre Radius: 11\\.86m Length: 91\\.25m")
  fail("the follow script did not drive the truck in the moved root:\n${last_output}")
endif()

run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/approaches.dxf"
            -s "${drawings}/roundabout.scr" -o "${drawings}/roundabout-design.dxf")
if(last_output MATCHES "Choose a junction standard" OR
   NOT last_output MATCHES "Junction Standard 'Example Roundabout' copied from 'Example Junction Standards' to pool")
  fail("the roundabout script did not take the default standard of the moved root:\n${last_output}")
endif()
file(READ "${root}/AppData/Roaming/Brindel/Pathora/Settings/swpa230.INI" ini)
if(NOT ini MATCHES "DefaultJunctionStandardFile=%PROGRAMDATA%\\\\Brindel\\\\Pathora 2019\\\\Library\\\\Example Junction Standards\\.KTJ")
  fail("the settings lost the default standard's file:\n${ini}")
endif()

run_program(0 "${KOVEX}" --landrix -l swpc230_CRX --root "${root}" -i "${drawings}/qmx-roads.dxf"
            -s "${drawings}/qmx-import.scr" -o "${drawings}/qmx-out.dxf")
string(REGEX MATCHALL "orvInterOp_handleRoundabout: true\n" imported "${last_output}")
list(LENGTH imported imported_count)
if(NOT imported_count EQUAL 2)
  fail("the model-exchange script did not import the moved root's record file twice:\n${last_output}")
endif()

# Nothing of the runs names the first copy's folder.
foreach(path IN ITEMS "${root}/AppData/Roaming/Brindel/Pathora/Settings/swpa230.INI"
                      "${root}/AppData/Roaming/Brindel/Pathora/Settings/log.csv")
  file(STRINGS "${path}" runs)
  string(FIND "${runs}" "${first}" at)
  if(NOT at EQUAL -1)
    fail("${path} names the first copy's folder ${first}")
  endif()
endforeach()
message(STATUS "The moved example root works on its own files.")
