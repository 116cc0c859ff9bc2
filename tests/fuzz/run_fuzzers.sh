#!/usr/bin/env bash
# Runs every fuzz program of FUZZ_BUILD/fuzzers for FUZZ_SECONDS each (60 by default), FUZZ_JOBS of
# them at once (1 by default), each starting from its stored corpus. New inputs go to
# FUZZ_BUILD/fuzz-corpus/<name>/, faults to FUZZ_BUILD/fuzz-faults/<name>/. FUZZ_TARGETS="a b" runs
# only those. FUZZ_MERGE=1 then makes the stored corpus (tests/fuzz/corpus/<name>/) the smallest set
# of the stored and the new inputs that covers what they cover, keeping every named input
# (fault-..., seed-...) as it is.
# Ends with a table of runs, corpus size and faults per target; exits 1 when any fault was found.
set -uo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD
build=$(realpath "${FUZZ_BUILD:-build-fuzz}")
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
targets=${FUZZ_TARGETS:-$(cd "$build/fuzzers" && ls -- *_fuzzer | sed 's/_fuzzer$//')}
logs=$build/fuzz-logs
mkdir -p "$logs"

run_one() {
  local name=$1
  local program=$build/fuzzers/${name}_fuzzer
  local stored=$source_dir/tests/fuzz/corpus/$name
  local found=$build/fuzz-corpus/$name
  local faults=$build/fuzz-faults/$name
  local log=$logs/$name.log
  mkdir -p "$stored" "$found" "$faults"
  # A fault stops the run: each one is worth a look at once.
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$faults/" "$found" "$stored" >"$log" 2>&1
  local status=$?
  echo "$status" >"$log.status"
  if [ "$status" -eq 0 ] && [ "${FUZZ_MERGE:-0}" = 1 ]; then
    local merged
    merged=$(mktemp -d)
    if "$program" -merge=1 "$merged" "$stored" "$found" >>"$log" 2>&1; then
      find "$stored" -type f ! -name 'fault-*' ! -name 'seed-*' -delete
      find "$merged" -type f -exec cp -n {} "$stored/" \;
    fi
    rm -rf "$merged"
  fi
}

running=0
for name in $targets; do
  echo "== $name: $seconds s"
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=0
echo "== fuzz summary ($seconds s each; logs in $logs/)"
for name in $targets; do
  log=$logs/$name.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  faults=$(find "$build/fuzz-faults/$name" -type f | wc -l)
  corpus=$(find "$source_dir/tests/fuzz/corpus/$name" "$build/fuzz-corpus/$name" -type f -printf '%f\n' | sort -u | wc -l)
  printf '%-22s %12s runs %8s inputs %4s faults\n' "$name" "${runs:-?}" "$corpus" "$faults"
  if [ "$(cat "$log.status")" != 0 ]; then
    failed=1
    grep -m 12 -E 'ERROR|property broken|SUMMARY|Test unit written' "$log" | sed 's/^/    /'
  fi
done
exit $failed
