#!/usr/bin/env bash
# Builds the system and runs the main job: the Kovex console loads the
# interactive extension, which binds the engine of the object enabler; the
# engine starts over the example data that the build made in
# build/example-root (every known folder of the machine and user is mapped
# under it), and shuts down when the console exits.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPATHORA_TESTS=OFF -DPATHORA_BENCH=OFF
cmake --build "$top/build"
exec "$top/build/bin/kovex" -l swpc230_KRX --root "$top/build/example-root"
