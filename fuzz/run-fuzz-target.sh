#!/bin/bash
# Runs one fuzz target briefly: every input of its seed corpus, then SECONDS of
# new inputs, which go to a scratch folder (the seeds stay as they are). An
# input that fails is kept in the working folder.
# Usage: run-fuzz-target.sh TARGET SEED_CORPUS SECONDS
set -u
target=$1
seeds=$2
seconds=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$PWD/$(basename "$target")-" -print_final_stats=1 "$scratch" "$seeds"
