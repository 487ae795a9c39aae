#!/usr/bin/env bash
# A long fuzzing campaign: runs every fuzz target for SECONDS (default 600),
# JOBS at a time (default 1), each growing its own corpus under build/fuzz/campaign
# from the seeds in fuzz/corpus. A failing input ends that target's run and is
# kept in its findings/ folder (crash-*, leak-*, timeout-* or oom-*); the log
# beside it says what failed. Ends with a table: runs, runs per second,
# corpus size and findings per target.
# Usage: scripts/fuzz-campaign.sh [SECONDS] [JOBS] [TARGET...]
# On a shared machine run it as: nice -n 19 scripts/fuzz-campaign.sh
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
jobs=${2:-1}
shift $(($# < 2 ? $# : 2))

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
build=build/fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
campaign=$build/campaign
run_one() {
  local name=$1 dir=$campaign/$1
  mkdir -p "$dir/corpus" "$dir/findings"
  # A finding ends the target's run; its input is kept in findings/.
  "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$dir/findings/" -print_final_stats=1 \
    "$dir/corpus" "fuzz/corpus/$name" >"$dir/log" 2>&1 || true
}

running=0
for name in "${targets[@]}"; do
  echo "fuzzing $name for $seconds s"
  run_one "$name" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

printf '\n%-22s %12s %10s %8s %9s\n' target runs runs/s corpus findings
for name in "${targets[@]}"; do
  dir=$campaign/$name
  [ -f "$dir/log" ] || continue
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log" | tail -1)
  findings=$(find "$dir/findings" -type f | wc -l)
  corpus=$(find "$dir/corpus" -type f | wc -l)
  printf '%-22s %12s %10s %8s %9s\n' "$name" "${runs:-?}" "${rate:-?}" "$corpus" "$findings"
done
