#!/usr/bin/env bash
# Builds the system and runs the main job: the Kovex console loads the
# interactive extension, which binds the engine of the object enabler; the
# engine starts over the example data that the build made in
# build/example-root (every known folder of the machine and user is mapped
# under it), and shuts down when the console exits. Then the console opens
# the example drawing of swept paths (the object enabler loads for its
# paths), plots it and saves it again; last the console runs the script
# follow.scr over the road line alone: a rigid truck follows the road, and
# the drawing with its new path is plotted and saved:
#   build/example-root/Documents/Pathora/swept-path.dxf      the drawing the build made
#   build/example-root/Documents/Pathora/swept-path-out.dxf  the drawing saved again
#   build/example-root/Documents/Pathora/swept-path.png      its picture
#   build/example-root/Documents/Pathora/road.dxf            the road line alone
#   build/example-root/Documents/Pathora/follow.scr          the script of the follow command
#   build/example-root/Documents/Pathora/follow-out.dxf      the road with the truck's path
#   build/example-root/Documents/Pathora/follow.png          its picture
# and the example roundabout script designs a roundabout on three approach roads:
#   build/example-root/Documents/Pathora/approaches.dxf           the approach roads
#   build/example-root/Documents/Pathora/roundabout.scr           the script
#   build/example-root/Documents/Pathora/roundabout-design.dxf    the roads with the roundabout
#   build/example-root/Documents/Pathora/roundabout.png           its picture
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPATHORA_TESTS=OFF -DPATHORA_BENCH=OFF
# JOBS=n limits the build to n jobs at once (on a shared machine).
cmake --build "$top/build" ${JOBS:+-j "$JOBS"}
root="$top/build/example-root"
drawings="$root/Documents/Pathora"
"$top/build/bin/kovex" -l swpc230_KRX --root "$root"
"$top/build/bin/kovex" -l swpc230_KRX --root "$root" -i "$drawings/swept-path.dxf" \
  -o "$drawings/swept-path-out.dxf" --plot "$drawings/swept-path.png"
"$top/build/bin/kovex" -l swpc230_KRX --root "$root" -i "$drawings/road.dxf" -s "$drawings/follow.scr" \
  -o "$drawings/follow-out.dxf" --plot "$drawings/follow.png"
exec "$top/build/bin/kovex" -l swpc230_KRX --root "$root" -i "$drawings/approaches.dxf" \
  -s "$drawings/roundabout.scr" -o "$drawings/roundabout-design.dxf" --plot "$drawings/roundabout.png"
