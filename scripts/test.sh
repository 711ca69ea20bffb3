#!/usr/bin/env bash
# Every check of the project, in two full builds:
#  1. build-test: clang (g++ where clang is not installed), with
#     AddressSanitizer and UndefinedBehaviorSanitizer and -Werror, the engine
#     and the host stand-ins at -O1, the test programs' own cases
#     unoptimised; every test runs there. With clang the same tree also carries the fuzzer's coverage
#     and builds the fuzz targets (linked with libFuzzer), and every fuzz
#     target then runs over its seeds and for 20 s of fuzzing
#     (scripts/fuzz.sh). The tests and the fuzzing run while the release
#     build compiles.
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
# The sanitizer tree's tests and then its fuzzing run beside the release
# build: the tests' long tail and the fuzzers leave processors idle that the
# compiler fills. Their output is kept in build-test/checks.log and shown
# once the release build is done.
sanitized_checks() {
  (cd "$top/build-test" && ctest -j "$jobs" --output-on-failure) || return 1
  if [ "$fuzz" = ON ]; then "$top/scripts/fuzz.sh" 20 || return 2; fi
}
sanitized_checks >"$top/build-test/checks.log" 2>&1 &
checks=$!
release_ok=0
cmake -S "$top" -B "$top/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
      -DCMAKE_CXX_FLAGS=-Werror -DCMAKE_C_FLAGS=-Werror &&
  cmake --build "$top/build-release" -j "$jobs" || release_ok=1
checks_ok=0
wait "$checks" || checks_ok=$?
echo "==== sanitizer tree: tests and fuzzing (build-test/checks.log)"
cat "$top/build-test/checks.log"
case "$checks_ok" in
  0) ;;
  1) echo "The sanitizer tree's tests failed." >&2 ;;
  *) echo "The fuzzing failed." >&2 ;;
esac
if [ "$release_ok" -ne 0 ]; then echo "The release build failed." >&2; fi
if [ "$checks_ok" -ne 0 ] || [ "$release_ok" -ne 0 ]; then exit 1; fi
(cd "$top/build-release" && ctest -j "$jobs" --output-on-failure)
