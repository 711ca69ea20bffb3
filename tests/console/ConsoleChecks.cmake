# What the console checks share: a failure, a run of a program in WORK whose
# exit code is checked, with the sanitizers quiet (the run's standard output
# and error output are left in last_output and last_errors), and a fresh copy
# of the example root to run in.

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
  check_progress_lines("${output}")
  set(last_output "${output}" PARENT_SCOPE)
  set(last_errors "${errors}" PARENT_SCOPE)
endfunction()

# A please-wait indicator closes with a line "title: count/maximum": the count
# never passes its maximum, in any run.
function(check_progress_lines output)
  string(REGEX MATCHALL "[^\n]*: -?[0-9]+/[0-9]+\n" lines "${output}")
  foreach(line IN LISTS lines)
    if(line MATCHES ": (-?[0-9]+)/([0-9]+)\n$" AND CMAKE_MATCH_1 GREATER CMAKE_MATCH_2)
      fail("a progress line passes its total: ${line}")
    endif()
  endforeach()
endfunction()

# A copy of the build's example root in dest, taken as it is: the root names
# no path of its own, so the copy works on its own files.
function(copy_example_root dest)
  file(COPY "${EXAMPLE_ROOT}/" DESTINATION "${dest}")
endfunction()

# A fresh WORK holding a copy of the build's example root: root is the copy,
# drawings its drawing folder (set in the caller's scope).
macro(use_example_root)
  set(root "${WORK}/root")
  set(drawings "${root}/Documents/Pathora")
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
  copy_example_root("${root}")
endmacro()

# The width and height of a PNG picture, from its header (set in the
# caller's scope).
function(png_size path width_out height_out)
  file(READ "${path}" header LIMIT 24 HEX)
  if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452")
    fail("${path} is not a PNG picture")
  endif()
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  set(${width_out} ${width} PARENT_SCOPE)
  set(${height_out} ${height} PARENT_SCOPE)
endfunction()

# A folder nothing can be written in, for the user running the check: a
# folder made read-only, or, for a user whom no permission stops (root),
# /proc, where no file can be made.
function(unwritable_folder out)
  set(folder "${WORK}/read-only")
  file(MAKE_DIRECTORY "${folder}")
  execute_process(COMMAND chmod a-w "${folder}")
  execute_process(COMMAND touch "${folder}/probe" RESULT_VARIABLE touched OUTPUT_QUIET ERROR_QUIET)
  if(touched EQUAL 0)
    file(REMOVE "${folder}/probe")
    set(folder "/proc")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()
