# Drawing files through the console:
#   kovex -l kvtest -s fill.scr -o a.dxf           (no -i: a new drawing)
#   with kvtest: a.dxf -> b.kvxd -> c.dxf and a.dxf -> a2.dxf; c equals a2
#   without kvtest (the custom objects are proxies): a.dxf -> a3.dxf equals a2
#   -o x.dwg is a usage error (2) before anything runs; an unreadable -i
#   exits 4 (a picture is said to be no drawing; a file cut short names the
#   line where it ends); a failed save exits 5, and a folder nothing can be
#   written in is found before the script runs; nothing is written then. A
#   --root that is not there is refused (2) unless --create-root makes it; a
#   module that is not there is named with the folder modules are looked in
#   (1). A long thin drawing, a line along an axis among them, plots on a
#   page a tenth as high as it is wide; a point on a square page; a drawing
#   that draws nothing is said to have nothing to plot. An empty file is no
#   drawing (4). Every failing run names its failure on standard error too.
#   cmake -DKOVEX=<console> -DWORK=<scratch folder> -DSCRIPTS=<folder of fill.scr> -P CheckDrawingFiles.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

# Runs the console; checks its exit code and that the sanitizers were quiet.
function(run expected)
  run_program(${expected} "${KOVEX}" ${ARGN})
  set(last_output "${last_output}" PARENT_SCOPE)
  set(last_errors "${last_errors}" PARENT_SCOPE)
endfunction()

function(same a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${a}" "${WORK}/${b}" RESULT_VARIABLE differ)
  if(differ)
    fail("${a} and ${b} differ")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

run(0 -l kvtest -s "${SCRIPTS}/fill.scr" -o a.dxf)
run(0 -l kvtest -i a.dxf -o b.kvxd)
run(0 -l kvtest -i b.kvxd -o c.dxf)
run(0 -l kvtest -i a.dxf -o a2.dxf)
same(a2.dxf c.dxf)
run(0 -i a.dxf -o a3.dxf)
if(NOT last_output MATCHES "KvTestEntity has no module; it is kept as a proxy")
  fail("the custom objects did not open as proxies:\n${last_output}")
endif()
same(a2.dxf a3.dxf)
# The proxies' KVXD keeps them too.
run(0 -i a.dxf -o p.kvxd)
run(0 -l kvtest -i p.kvxd -o p.dxf)
same(a2.dxf p.dxf)

# The habits of command-line tools: help and the version on standard output.
foreach(help --help -h)
  run(0 ${help})
  if(NOT last_output MATCHES "usage: kovex" OR NOT last_output MATCHES "--plot PICTURE" OR
     NOT last_output MATCHES "Exit codes:.*4  the drawing cannot be read")
    fail("${help} does not print the usage, the options and the exit codes:\n${last_output}")
  endif()
endforeach()
run(0 --version)
if(NOT last_output MATCHES "^kovex [0-9]+\\.[0-9]+")
  fail("--version does not print the host's version:\n${last_output}")
endif()

# Usage errors come before anything runs or is written.
run(2 -l kvtest -s "${SCRIPTS}/fill.scr" -o x.dwg)
if(EXISTS "${WORK}/x.dwg")
  fail("a refused output was written")
endif()
# An unreadable drawing: missing, or not a drawing.
run(4 -i missing.dxf -o never.dxf)
file(WRITE "${WORK}/broken.dxf" "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n1F\n  oops\n")
run(4 -i broken.dxf -o never.dxf)
if(NOT last_output MATCHES "broken.dxf: line 9")
  fail("the unreadable drawing's line is not named:\n${last_output}")
endif()
if(EXISTS "${WORK}/never.dxf")
  fail("a drawing that was not read was saved")
endif()
# A failed save (the target is a folder) keeps what was there.
file(MAKE_DIRECTORY "${WORK}/folder.dxf")
run(5 -i a.dxf -o folder.dxf)
if(NOT IS_DIRECTORY "${WORK}/folder.dxf")
  fail("a failed save replaced its target")
endif()

# A picture is no drawing: said so, not read as groups.
run(0 -i a.dxf --plot a.png)
run(4 -i a.png -o never.dxf)
if(NOT last_output MATCHES "a\\.png: line 1: neither an ASCII DXF file \\(its first line is no group code\\) nor a KVXD file")
  fail("a picture given as a drawing is not said to be none:\n${last_output}")
endif()
# A file cut short in its second section: the line where it ends is named,
# and where the section began.
file(WRITE "${WORK}/cut.dxf" "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nPOINT\n 10\n1\n")
run(4 -i cut.dxf -o never.dxf)
if(NOT last_output MATCHES "cut\\.dxf: line 14: the file ends inside its ENTITIES section, begun at line 8")
  fail("the file cut short is not named where it ends:\n${last_output}")
endif()
if(EXISTS "${WORK}/never.dxf")
  fail("a drawing that was not read was saved")
endif()

# A folder nothing can be written in is found before the script runs.
unwritable_folder(locked)
foreach(target IN ITEMS "-o;${locked}/x.dxf" "--plot;${locked}/x.png")
  run(5 -l kvtest -s "${SCRIPTS}/fill.scr" ${target})
  if(NOT last_output MATCHES "nothing can be written in the folder ${locked}\\.\n" OR last_output MATCHES "Command: ")
    fail("a folder nothing can be written in was not refused before the script:\n${last_output}")
  endif()
endforeach()

# A root that is not there (a mistyped one) is refused at once, naming it,
# and not made; asked for, it is made.
run(2 --root "${WORK}/no-such-root" -o never.dxf)
if(NOT last_errors MATCHES "the root folder ${WORK}/no-such-root does not exist \\(--create-root makes it\\)")
  fail("a root that is not there was not refused:\n${last_errors}")
endif()
if(EXISTS "${WORK}/no-such-root" OR EXISTS "${WORK}/never.dxf")
  fail("the refused root was made, or the run went on")
endif()
run(0 --root "${WORK}/new-root" --create-root -o new.dxf)
if(NOT EXISTS "${WORK}/new-root/kovex-registry.txt" OR NOT EXISTS "${WORK}/new.dxf")
  fail("--create-root did not make the root the run worked in")
endif()
run(2 --root a.dxf)
if(NOT last_errors MATCHES "the root a\\.dxf is not a folder")
  fail("a file given as the root was not refused:\n${last_errors}")
endif()

# A module that is not there is named with the folder modules are looked in.
get_filename_component(bin "${KOVEX}" DIRECTORY)
run(1 -l no_such_module)
if(NOT last_output MATCHES "Cannot load the module no_such_module: there is no file no_such_module \\(nor with \\.krx, \\.dbx, \\.crx or \\.dll added\\) in ${bin}, where modules are looked for\\.")
  fail("a missing module is not named with the folder modules are looked in:\n${last_output}")
endif()

# A long, thin drawing (a line 6 km long, 10 m across) plots on a page a
# tenth as high as it is wide, not on a strip a few pixels high.
file(WRITE "${WORK}/thin.dxf" "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n6000\n 21\n10\n  0\nENDSEC\n  0\nEOF\n")
run(0 -i thin.dxf --plot thin.png)
png_size("${WORK}/thin.png" width height)
if(NOT width EQUAL 2000 OR NOT height EQUAL 200)
  fail("the long thin drawing plots ${width} x ${height}, not 2000 x 200")
endif()
# A line along an axis is the thinnest drawing of all: it too is centred on
# a page a tenth as high (or wide) as it is long. A single point has no
# length, and plots on a square page; a drawing whose entities draw nothing
# (an invisible line) is said to have nothing to plot, on a white square.
function(one_entity_dxf name entity)
  string(REPLACE ";" "\n" groups "${entity}")
  file(WRITE "${WORK}/${name}.dxf" "  0\nSECTION\n  2\nENTITIES\n  0\n${groups}\n  0\nENDSEC\n  0\nEOF\n")
endfunction()
one_entity_dxf(along-x "LINE;  8;0; 10;0; 20;0; 11;1000; 21;0")
one_entity_dxf(along-y "LINE;  8;0; 10;5; 20;-300; 11;5; 21;300")
one_entity_dxf(point "POINT;  8;0; 10;3; 20;4")
one_entity_dxf(invisible "LINE;  8;0; 60;1; 10;0; 20;0; 11;10; 21;10")
foreach(case IN ITEMS "along-x;2000;200;drawn" "along-y;200;2000;drawn" "point;2000;2000;drawn"
                      "invisible;2000;2000;nothing")
  list(GET case 0 name)
  list(GET case 1 wide)
  list(GET case 2 high)
  list(GET case 3 shown)
  run(0 -i ${name}.dxf --plot ${name}.png)
  png_size("${WORK}/${name}.png" width height)
  if(NOT width EQUAL wide OR NOT height EQUAL high)
    fail("${name}.dxf plots ${width} x ${height}, not ${wide} x ${high}")
  endif()
  if(shown STREQUAL "nothing" AND NOT last_output MATCHES "model space holds 1 LINE\\.\n.*nothing to plot\n")
    fail("${name}.dxf, whose line draws nothing, was not said to have nothing to plot:\n${last_output}")
  elseif(shown STREQUAL "drawn" AND last_output MATCHES "nothing to plot")
    fail("${name}.dxf was said to have nothing to plot:\n${last_output}")
  endif()
endforeach()

# A failing run names its failure on standard error as well as in the
# transcript on standard output; a run that ends well writes nothing there.
file(WRITE "${WORK}/empty.dxf" "")
file(MAKE_DIRECTORY "${WORK}/folder2.dxf")
foreach(case IN ITEMS
        "1;Cannot load the module no_such_module: there is no file;-l;no_such_module"
        "4;Cannot open the drawing: empty.dxf: line 1: the file is empty: it is not a drawing;-i;empty.dxf;-o;never.dxf"
        "4;Cannot open the drawing: broken.dxf: line 9;-i;broken.dxf"
        "5;Cannot save the drawing: ;-i;a.dxf;-o;folder2.dxf"
        "5;Cannot plot: the folder ${WORK}/missing does not exist.;-i;a.dxf;--plot;missing/a.png")
  list(POP_FRONT case expected said)
  run(${expected} ${case})
  string(FIND "${last_output}" "${said}" in_transcript)
  string(FIND "${last_errors}" "kovex: ${said}" in_errors)
  if(in_transcript EQUAL -1 OR in_errors EQUAL -1)
    fail("kovex ${case} (exit ${expected}) did not name its failure \"${said}\" in the transcript and on "
         "standard error:\n${last_output}\nstandard error:\n${last_errors}")
  endif()
  if(last_errors MATCHES "Saved ")
    fail("the transcript went to standard error:\n${last_errors}")
  endif()
endforeach()
if(EXISTS "${WORK}/never.dxf")
  fail("an empty file given as the drawing was saved")
endif()
execute_process(COMMAND "${KOVEX}" -i a.dxf -o fine.dxf WORKING_DIRECTORY "${WORK}" INPUT_FILE /dev/null
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "" OR NOT output MATCHES "Saved fine\\.dxf\\.\n")
  fail("a run that ended well (exit ${result}) wrote on standard error:\n${errors}")
endif()
