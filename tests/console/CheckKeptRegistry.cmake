# The registry kept between runs under the root R (R/kovex-registry.txt):
# the extension's demand-load entry written in one run loads the extension
# by command in the next; a damaged file is set aside and the run goes on;
# the temporary files a killed run left beside the registry, a drawing and
# a picture are gone after the next run.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DMENU_FILE=<a menu file> -DWORK=<scratch folder>
#         -P CheckKeptRegistry.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

set(root "${WORK}/root")
set(registry "${root}/kovex-registry.txt")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${EXAMPLE_ROOT}/" DESTINATION "${root}")

# Run 1 loads the extension, which writes its entry; the file keeps it
# beside the installation's entry for the object enabler, which still loads
# the object enabler on proxy detection.
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}")
file(READ "${registry}" kept)
string(REGEX MATCH "key HKLM[^\n]*Applications\\\\\\\\SWPA_Swepton\n([^k][^\n]*\n)*" entry "${kept}")
if(NOT entry MATCHES "str LOADER[^\n]*swpc230_KRX" OR NOT entry MATCHES "num LOADCTRLS=10\n")
  fail("the registry file lacks the extension's entry:\n${kept}")
endif()
string(REGEX MATCH "key HKLM[^\n]*Applications\\\\\\\\SWPA_Swepton_DBX\n([^k][^\n]*\n)*" enabler "${kept}")
if(NOT enabler MATCHES "str LOADER[^\n]*swpa230_DBX\\.dbx" OR NOT enabler MATCHES "num LOADCTRLS=1\n")
  fail("the registry file lacks the object enabler's entry:\n${kept}")
endif()

# Loading on command is the one reason the extension's settings add to the
# entry: set here in the kept file, run 2 finds the extension by its
# command alone.
string(REPLACE "num LOADCTRLS=10\n" "num LOADCTRLS=14\n" kept "${kept}")
file(WRITE "${registry}" "${kept}")
file(WRITE "${WORK}/about.scr" "lndcAboutPathora\n")
run_program(0 "${KOVEX}" --root "${root}" -s "${WORK}/about.scr")
if(NOT last_output MATCHES "Command: lndcAboutPathora\n.*\\[ShowAboutDialog\\] Brindel Pathora")
  fail("the about box did not run from the kept entry:\n${last_output}")
endif()
# The extension wrote its entry again when it loaded; the file keeps it.
file(READ "${registry}" after)
if(NOT after MATCHES "Applications\\\\\\\\SWPA_Swepton\n")
  fail("the second run lost the entry:\n${after}")
endif()

# A menu group loaded in one run is loaded at the start of the next.
file(WRITE "${WORK}/cuiload.scr" "CUILOAD\n${MENU_FILE}\n")
run_program(0 "${KOVEX}" --root "${root}" -s "${WORK}/cuiload.scr")
file(WRITE "${WORK}/toolbar.scr" "-TOOLBAR \"Test Bar\" SHOW\n")
run_program(0 "${KOVEX}" --root "${root}" -s "${WORK}/toolbar.scr")
if(NOT last_output MATCHES "Toolbar Test Bar shown\\.")
  fail("the menu group of the last run is not loaded:\n${last_output}")
endif()

# A damaged file is named and set aside; the run goes on with the
# installation's values, which it keeps.
file(WRITE "${registry}" "kovex-registry 1\nkey HKLM\\\\Software\nstr broken\n")
run_program(0 "${KOVEX}" --root "${root}")
if(NOT last_output MATCHES "kovex-registry\\.txt is damaged \\(line 3: [^\n]*set aside as [^\n]*kovex-registry\\.txt\\.bad")
  fail("the damaged registry file was not named:\n${last_output}")
endif()
if(NOT EXISTS "${registry}.bad")
  fail("the damaged registry file was not set aside")
endif()
file(READ "${registry}" fresh)
if(NOT fresh MATCHES "swpa230_DBX")
  fail("the installation's values were not kept:\n${fresh}")
endif()
# A run killed while it kept the registry, saved a drawing and plotted left
# its temporary files (of a process id above any a system hands out); the
# next run removes them, and nothing else.
set(stale "${root}/~kovex-registry.txt.4194305.Ab12Cd" "${WORK}/~saved.dxf.4194305.Ab12Cd"
          "${WORK}/~saved.png.4194305.Ab12Cd")
set(kept_files "${WORK}/~saved.dxf.bak" "${WORK}/~other.dxf.4194305.Ab12Cd")
foreach(path IN LISTS stale kept_files)
  file(WRITE "${path}" "partial")
endforeach()
run_program(0 "${KOVEX}" --root "${root}" --plot "${WORK}/saved.png" -o "${WORK}/saved.dxf")
foreach(path IN LISTS stale)
  if(EXISTS "${path}")
    fail("the killed run's temporary file ${path} is still there")
  endif()
endforeach()
foreach(path IN LISTS kept_files)
  if(NOT EXISTS "${path}")
    fail("${path}, no temporary file of a killed run, was removed")
  endif()
endforeach()
file(GLOB left "${WORK}/~saved*.??????" "${root}/~kovex-registry*")
if(left)
  fail("temporary files are left: ${left}")
endif()
message(STATUS "The registry is kept between runs as expected.")
