#!/usr/bin/env bash
# Every check of the project, in two full builds:
#  1. build-test: clang (g++ where clang is not installed), with
#     AddressSanitizer and UndefinedBehaviorSanitizer and -Werror, the engine
#     and the host stand-ins at -O1, the test programs' own cases
#     unoptimised; every test runs there. With clang the same tree also
#     builds the fuzz targets (linked with libFuzzer; what they are made of
#     carries the fuzzer's coverage), and every fuzz target then runs over its
#     seeds and for 20 s of fuzzing (scripts/fuzz.sh).
#  2. build-release: g++, optimised (-O2; the test programs' own cases
#     unoptimised, what they test optimised), with -Werror and the
#     benchmarks; every test runs again there (a test that leans on the
#     sanitizers' allocator, or code that leans on undefined behaviour the
#     optimiser changes, fails there).
# So both compilers build everything with -Werror, every test runs with the
# sanitizers and optimised, and the benchmarks are built.
#
# The release tree compiles from the start, beside the sanitizer tree, at the
# lowest priority: it takes the processors that the sanitizer tree's build,
# its tests' long tail and its fuzzing leave idle, and those run as fast as
# they would alone. Its tests run as soon as it is built. Its output is kept
# in build-release/release.log and shown once the sanitizer tree's checks are
# done.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
# As many build and test jobs at once as there are processors; JOBS=n
# limits them (on a shared machine), here and in the fuzzing that follows.
jobs="${JOBS:-$(nproc)}"
export JOBS="$jobs"
fuzz=OFF
if command -v clang++ >/dev/null 2>&1; then fuzz=ON; fi
# The sanitizer build carries line tables only (-g1), the test programs'
# cases none: its reports name the files and lines of the code under test,
# and it compiles a quarter faster.
"$top/scripts/configure-test-tree.sh" "$top/build-test" "$fuzz"
cmake -S "$top" -B "$top/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
      -DCMAKE_CXX_FLAGS=-Werror -DCMAKE_C_FLAGS=-Werror >/dev/null
release_checks() {
  nice -n 19 cmake --build "$top/build-release" -j "$jobs" || { echo "The release build failed." >&2; return 1; }
  (cd "$top/build-release" && ctest -j "$jobs" --output-on-failure) || { echo "The release tree's tests failed." >&2; return 1; }
}
release_checks >"$top/build-release/release.log" 2>&1 &
release=$!
show_release() {
  local ok=0
  wait "$release" || ok=$?
  echo "==== release tree: build and tests (build-release/release.log)"
  cat "$top/build-release/release.log"
  return "$ok"
}
if ! cmake --build "$top/build-test" -j "$jobs"; then
  show_release || true
  echo "The sanitizer build failed." >&2
  exit 1
fi
checks_ok=0
(cd "$top/build-test" && ctest -j "$jobs" --output-on-failure) || checks_ok=1
if [ "$checks_ok" -ne 0 ]; then echo "The sanitizer tree's tests failed." >&2; fi
if [ "$fuzz" = ON ]; then "$top/scripts/fuzz.sh" 20 || { checks_ok=1; echo "The fuzzing failed." >&2; }; fi
release_ok=0
show_release || release_ok=1
if [ "$checks_ok" -ne 0 ] || [ "$release_ok" -ne 0 ]; then exit 1; fi
