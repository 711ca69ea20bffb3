# The example junction standard library as the main job loads it, whole and
# with one trailer byte changed, over two copies of the build's example root:
#   kovex -l swpc230_KRX --root R -i R/Documents/Pathora/approaches.dxf -s R/Documents/Pathora/roundabout.scr
#         -o roundabout-design.dxf
# The first run reads the library whole, so the event log holds no "Data is"
# line. In the second copy the library's body carries a changed trailer value
# (its file checks made anew over that body, so only the trailer tells): the
# event log says "Data is truncated", and the library is not kept as the
# default standard's file, so the run asks for a standard.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DTOOL=<host_junction_drawings>
#         -DWORK=<scratch folder> -P CheckStandardLibrary.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

set(library_name "ProgramData/Brindel/Pathora 2019/Library/Example Junction Standards.KTJ")
set(log_name "AppData/Roaming/Brindel/Pathora/Settings/log.csv")
set(ini_name "AppData/Roaming/Brindel/Pathora/Settings/swpa230.INI")

function(main_job_run root)
  set(drawings "${root}/Documents/Pathora")
  execute_process(COMMAND "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/approaches.dxf"
                          -s "${drawings}/roundabout.scr" -o "${WORK}/design.dxf"
                  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(errors MATCHES "Sanitizer|runtime error")
    fail("the sanitizers reported:\n${errors}")
  endif()
  set(run_result "${result}" PARENT_SCOPE)
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

use_example_root()

# Whole: read, kept, and nothing about broken data in the log.
main_job_run("${root}")
if(NOT run_result EQUAL 0 OR run_output MATCHES "Choose a junction standard")
  fail("the main job's run did not take the example standard (${run_result}):\n${run_output}")
endif()
file(READ "${root}/${log_name}" log)
if(log MATCHES "Data is")
  fail("the example library's read logged broken data:\n${log}")
endif()
if(NOT log MATCHES "ReadInJunctionStandard")
  fail("the run did not read the junction standard library:\n${log}")
endif()

# One trailer byte changed.
set(changed "${WORK}/changed")
copy_example_root("${changed}")
run_program(0 "${TOOL}" changed-trailer "${WORK}/tool-root" "${root}/${library_name}" "${changed}/${library_name}")
main_job_run("${changed}")
file(READ "${changed}/${log_name}" log)
if(NOT log MATCHES "Data is truncated")
  fail("the changed library's read logged no truncation:\n${log}")
endif()
if(NOT run_output MATCHES "Choose a junction standard")
  fail("the changed library was kept as the default standard's file (${run_result}):\n${run_output}")
endif()
file(READ "${changed}/${ini_name}" ini)
if(ini MATCHES "DefaultJunctionStandardFile=[^\r\n]")
  fail("the settings still name the changed library as the default standard's file:\n${ini}")
endif()
message(STATUS "whole: no broken data logged; changed trailer: truncation logged, library not kept")
