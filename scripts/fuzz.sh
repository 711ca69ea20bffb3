#!/usr/bin/env bash
# Builds the fuzz targets (clang, in the sanitizer tree build-test that
# scripts/test.sh tests in: everything there carries both sanitizers, and
# what the fuzz targets are made of the fuzzer's coverage) and runs each over
# its seed corpus and then for SECONDS of fuzzing, as many at once as there
# are processors (JOBS overrides).
# Inputs found interesting are kept in build-test/fuzz-corpus/<target> for
# the next run; an input that crashes, leaks, trips a sanitizer, runs over
# 10 s or over 2 GB is written to build-test/fuzz-artifacts/ and fails the
# run.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     (default: 20 s, every target)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
shift || true
build="$top/build-test"
jobs="${JOBS:-$(nproc)}"

"$top/scripts/configure-test-tree.sh" "$build" ON
cmake --build "$build" --target pathora_fuzz -j "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then mapfile -t targets < "$build/fuzz-targets.txt"; fi
mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"

run() {
  local target="$1"
  mkdir -p "$build/fuzz-corpus/$target"
  "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-artifacts/$target-" \
      "$build/fuzz-corpus/$target" "$build/fuzz-seeds/$target" >"$build/fuzz-logs/$target.log" 2>&1
}

declare -A pids
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run "$target" &
  pids[$target]=$!
done

failed=0
printf '%-22s %8s %10s %8s\n' target result "exec/s" "rss MB"
for target in "${targets[@]}"; do
  result=ok
  wait "${pids[$target]}" || { result=FAILED; failed=1; }
  log="$build/fuzz-logs/$target.log"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  rss="$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)"
  printf '%-22s %8s %10s %8s\n' "$target" "$result" "${rate:-?}" "${rss:-?}"
  if [ "$result" = FAILED ]; then
    echo "---- $log" >&2
    grep -E -A30 '^==[0-9]+==ERROR|runtime error|^SUMMARY|ALARM|out-of-memory|deadly signal' "$log" | head -60 >&2 || tail -40 "$log" >&2
  fi
done
exit "$failed"
