#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test; then, when clang is installed, builds an optimised clang
# build and runs every test again there (a test that leans on the sanitizers'
# allocator, or code that leans on undefined behaviour the optimiser changes,
# fails there), and runs every fuzz target over its seeds and for 20 s of
# fuzzing (scripts/fuzz.sh).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
# As many build and test jobs at once as there are processors; JOBS=n
# limits them (on a shared machine), here and in the fuzzing that follows.
jobs="${JOBS:-$(nproc)}"
export JOBS="$jobs"
# The sanitizer build carries line tables only (-g1): its reports name files
# and lines as before, and it compiles a quarter faster. The benchmarks are
# built by the optimised build, where their figures mean something.
cmake -S "$top" -B "$top/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPATHORA_SANITIZE=ON -DPATHORA_BENCH=OFF \
      -DCMAKE_CXX_FLAGS=-Werror -DCMAKE_C_FLAGS=-Werror -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
cmake --build "$top/build-test" -j "$jobs"
(cd "$top/build-test" && ctest -j "$jobs" --output-on-failure)
if command -v clang++ >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-clang" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_FLAGS=-Werror -DCMAKE_C_FLAGS=-Werror
  cmake --build "$top/build-clang" -j "$jobs"
  (cd "$top/build-clang" && ctest -j "$jobs" --output-on-failure)
  "$top/scripts/fuzz.sh" 20
fi
