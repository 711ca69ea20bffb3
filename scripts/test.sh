#!/usr/bin/env bash
# Every check of the project, in two full builds:
#  1. build-test: clang (g++ where clang is not installed), unoptimised, with
#     AddressSanitizer and UndefinedBehaviorSanitizer and -Werror; every test
#     runs there. With clang the same tree also carries the fuzzer's coverage
#     and builds the fuzz targets (linked with libFuzzer), and every fuzz
#     target then runs over its seeds and for 20 s of fuzzing
#     (scripts/fuzz.sh).
#  2. build-release: g++, optimised (-O2; the test programs' own cases at
#     -O1), with -Werror and the benchmarks; every test runs again there (a
#     test that leans on the sanitizers' allocator, or code that leans on
#     undefined behaviour the optimiser changes, fails there).
# So both compilers build everything with -Werror, every test runs with the
# sanitizers and optimised, and the benchmarks are built.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
# As many build and test jobs at once as there are processors; JOBS=n
# limits them (on a shared machine), here and in the fuzzing that follows.
jobs="${JOBS:-$(nproc)}"
export JOBS="$jobs"
fuzz=OFF
if command -v clang++ >/dev/null 2>&1; then fuzz=ON; fi
# The sanitizer build carries line tables only (-g1): its reports name files
# and lines, and it compiles a quarter faster.
"$top/scripts/configure-test-tree.sh" "$top/build-test" "$fuzz"
cmake --build "$top/build-test" -j "$jobs"
(cd "$top/build-test" && ctest -j "$jobs" --output-on-failure)
if [ "$fuzz" = ON ]; then
  "$top/scripts/fuzz.sh" 20
fi
cmake -S "$top" -B "$top/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
      -DCMAKE_CXX_FLAGS=-Werror -DCMAKE_C_FLAGS=-Werror
cmake --build "$top/build-release" -j "$jobs"
(cd "$top/build-release" && ctest -j "$jobs" --output-on-failure)
