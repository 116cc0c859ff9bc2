#!/bin/bash
# The whole count of a sharded run, checked:
#   merge-shards.sh DIGITS N WORKDIR
# reads the N result lines of run-shard.sh, refuses a run with a shard missing, unfinished or of
# other settings, and prints them in shard order followed by the total:
#   digits DIGITS shards N numbers TOTAL
# Two runs of the same DIGITS and N agree when these outputs are the same: compare them (diff, or
# their sha256sum) without moving any listing.
set -euo pipefail
if [ "$#" -ne 3 ]; then
  echo "usage: $0 DIGITS N WORKDIR" >&2
  exit 2
fi
digits=$1 n=$2 dir=$3
total=0
missing=0
for ((k = 1; k <= n; k++)); do
  result="$dir/shard-$k-of-$n.result"
  if [ ! -s "$result" ]; then
    echo "merge-shards: shard $k/$n is not done ($result is missing)" >&2
    missing=$((missing + 1))
    continue
  fi
  read -r w1 d w2 s w3 count w4 digest rest <"$result" || true
  if [ "$w1 $w2 $w3 $w4" != "digits shard numbers sha256" ] || [ "$d" != "$digits" ] ||
     [ "$s" != "$k/$n" ] || [ -n "${rest:-}" ] || ! [[ "$count" =~ ^[0-9]+$ ]] ||
     ! [[ "$digest" =~ ^[0-9a-f]{64}$ ]]; then
    echo "merge-shards: $result is not a result of shard $k/$n of $digits digits" >&2
    exit 1
  fi
  cat "$result"
  total=$((total + count))
done
if [ "$missing" -gt 0 ]; then
  echo "merge-shards: $missing of $n shards are not done" >&2
  exit 1
fi
echo "digits $digits shards $n numbers $total"
