#!/usr/bin/env bash
# Builds the system and runs the main job: the Kovex console loads the
# interactive extension, which binds the engine of the object enabler; the
# engine starts over the example data that the build made in
# build/example-root (every known folder of the machine and user is mapped
# under it), and shuts down when the console exits. Then the console opens
# the example drawing of swept paths (the object enabler loads for its
# paths), plots it and saves it again:
#   build/example-root/Documents/Pathora/swept-path.dxf      the drawing the build made
#   build/example-root/Documents/Pathora/swept-path-out.dxf  the drawing saved again
#   build/example-root/Documents/Pathora/swept-path.png      its picture
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPATHORA_TESTS=OFF -DPATHORA_BENCH=OFF
cmake --build "$top/build"
root="$top/build/example-root"
drawings="$root/Documents/Pathora"
"$top/build/bin/kovex" -l swpc230_KRX --root "$root"
exec "$top/build/bin/kovex" -l swpc230_KRX --root "$root" -i "$drawings/swept-path.dxf" \
  -o "$drawings/swept-path-out.dxf" --plot "$drawings/swept-path.png"
