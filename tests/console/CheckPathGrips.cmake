# A driven path edited through its grips and carried by MOVE and ROTATE,
# through the console, over a drawing that a test program writes: the rigid
# truck driven from (0,0) heading east to the targets (20,0) and (40,10).
#   host_path_drawings targets R targets.dxf
#   kovex -l swpc230_KRX --root R -i targets.dxf -s S -o out.dxf
#   host_path_drawings path-targets R out.dxf
# GRIPMOVE of the first target to (20,5) drives the path through it again;
# cancelled, or undone, the path is as it was. ROTATE turns the path with
# its targets without driving it again.
#   cmake -DKOVEX=<console> -DTOOL=<host_path_drawings> -DWORK=<scratch folder> -P CheckPathGrips.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

function(script name)
  string(REPLACE ";" "\n" text "${ARGN}")
  file(WRITE "${WORK}/${name}" "${text}\n")
endfunction()

function(edit script_file out)
  run_program(0 "${KOVEX}" -l swpc230_KRX --root root -i targets.dxf -s ${script_file} -o ${out})
endfunction()

function(targets_of file out)
  run_program(0 "${TOOL}" path-targets root ${file})
  set(${out} "${last_output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/root")
run_program(0 "${TOOL}" targets root targets.dxf)
targets_of(targets.dxf before)
if(NOT before MATCHES "target 20.000,0.000\ntarget 40.000,10.000\nend 40.000,10.000\nheading 0.000\n")
  fail("the drawing does not hold the driven path:\n${before}")
endif()

# The first target's grip dragged to (20,5): the path goes through it and on
# to the second target.
script(grip.scr "GRIPMOVE" "20,0" "20,5")
edit(grip.scr gripped.dxf)
targets_of(gripped.dxf after)
if(NOT after MATCHES "target 20.000,5.000\ntarget 40.000,10.000\nend 40.000,10.000\n")
  fail("the grip did not move the target and drive the path through it:\n${after}")
endif()

# Cancelled at the stretch point, or undone: the path as it was.
script(cancel.scr "GRIPMOVE" "20,0" "^C")
edit(cancel.scr cancelled.dxf)
run_program(0 "${TOOL}" same-paths root targets.dxf cancelled.dxf)
script(undo.scr "GRIPMOVE" "20,0" "20,5" "U")
edit(undo.scr undone.dxf)
run_program(0 "${TOOL}" same-paths root targets.dxf undone.dxf)

# ROTATE by 30 degrees about the origin: the targets and the path turn with
# it as they are, not driven again.
script(rotate.scr "ROTATE" "L" "" "0,0" "30")
edit(rotate.scr rotated.dxf)
targets_of(rotated.dxf turned)
if(NOT turned MATCHES "target 17.321,10.000\ntarget 29.641,28.660\nend 29.641,28.660\nheading 30.000\n")
  fail("ROTATE did not carry the path and its targets:\n${turned}")
endif()
