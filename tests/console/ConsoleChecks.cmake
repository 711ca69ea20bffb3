# What the console checks share: a failure, and a run of a program in WORK
# whose exit code is checked, with the sanitizers quiet; the run's standard
# output and error output are left in last_output and last_errors.

function(fail message)
  message(FATAL_ERROR "${message}")
endfunction()

function(run_program expected program)
  execute_process(COMMAND "${program}" ${ARGN} WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL expected)
    fail("${program} ${ARGN} ended with ${result}, not ${expected}\n${output}\n${errors}")
  endif()
  if(errors MATCHES "Sanitizer|runtime error")
    fail("the sanitizers reported:\n${errors}")
  endif()
  set(last_output "${output}" PARENT_SCOPE)
  set(last_errors "${errors}" PARENT_SCOPE)
endfunction()
