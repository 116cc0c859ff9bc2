#!/usr/bin/env bash
# Runs every fuzz program of FUZZ_BUILD/fuzzers for FUZZ_SECONDS each (60 by default), starting from
# the stored corpus. New inputs go to FUZZ_BUILD/fuzz-corpus/<name>/, faults to
# FUZZ_BUILD/fuzz-faults/<name>/. FUZZ_TARGETS="a b" runs only those; FUZZ_MERGE=1 afterwards folds
# what was found into the stored corpus (tests/fuzz/corpus/<name>/), keeping it minimal.
# Ends with a table: runs, corpus size and faults per target; exits 1 when any fault was found.
set -uo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD
build=$(realpath "${FUZZ_BUILD:-build-fuzz}")
seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-$(cd "$build/fuzzers" && ls -- *_fuzzer | sed 's/_fuzzer$//')}

summary=()
failed=0
for name in $targets; do
  program=$build/fuzzers/${name}_fuzzer
  stored=$source_dir/tests/fuzz/corpus/$name
  found=$build/fuzz-corpus/$name
  faults=$build/fuzz-faults/$name
  log=$build/fuzz-logs/$name.log
  mkdir -p "$stored" "$found" "$faults" "$(dirname "$log")"
  echo "== $name: $seconds s"
  # A fault stops the run; -fork would go on after one, but each fault is worth a look at once.
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$faults/" "$found" "$stored" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  fault_count=$(find "$faults" -type f | wc -l)
  if [ "$status" -ne 0 ]; then
    failed=1
    grep -m 12 -E 'ERROR|property broken|SUMMARY|Test unit written' "$log"
  fi
  if [ "${FUZZ_MERGE:-0}" = 1 ] && [ "$status" -eq 0 ]; then
    merged=$(mktemp -d)
    "$program" -merge=1 "$merged" "$stored" "$found" >>"$log" 2>&1 &&
      find "$merged" -type f -exec cp -n {} "$stored/" \;
    rm -rf "$merged"
  fi
  corpus=$(find "$stored" "$found" -type f -printf '%f\n' | sort -u | wc -l)
  summary+=("$(printf '%-22s %12s runs %8s inputs %4s faults' "$name" "${runs:-?}" "$corpus" "$fault_count")")
done
echo "== fuzz summary ($seconds s each; logs in $build/fuzz-logs/)"
printf '%s\n' "${summary[@]}"
exit $failed
