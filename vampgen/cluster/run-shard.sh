#!/bin/bash
# One shard of a digit length, resumable, reduced to a line that two runs can compare:
#   run-shard.sh DIGITS K N WORKDIR [LAUNCHER...]
# searches shard K of N (vampgen --shard K/N) with its checkpoint and its listing of numbers in
# WORKDIR, and when the shard is done writes WORKDIR/shard-K-of-N.result:
#   digits DIGITS shard K/N numbers COUNT sha256 DIGEST
# where DIGEST is the SHA-256 of the shard's --numbers listing. Run it again after a failure or a
# time limit: it resumes from the checkpoint; a shard already done is left as it is. The listing is
# removed once digested, unless KEEP_LISTINGS=1. LAUNCHER (for example `mpirun --map-by node`)
# is put before vampgen; VAMPGEN names the program (default: vampgen on the PATH).
set -euo pipefail
if [ "$#" -lt 4 ]; then
  echo "usage: $0 DIGITS K N WORKDIR [LAUNCHER...]" >&2
  exit 2
fi
digits=$1 k=$2 n=$3 dir=$4
shift 4
vampgen=${VAMPGEN:-vampgen}
name="shard-$k-of-$n"
result="$dir/$name.result"
if [ -s "$result" ]; then
  cat "$result"
  exit 0
fi
mkdir -p "$dir"
"$@" "$vampgen" --digits "$digits" --shard "$k/$n" --numbers \
  --checkpoint "$dir/$name.ckpt" --output "$dir/$name.numbers"
count=$(wc -l <"$dir/$name.numbers")
digest=$(sha256sum <"$dir/$name.numbers" | cut -d' ' -f1)
# Written whole under another name first, so that a result file is never half there.
printf 'digits %s shard %s/%s numbers %s sha256 %s\n' "$digits" "$k" "$n" "$count" "$digest" \
  >"$result.part"
mv "$result.part" "$result"
[ "${KEEP_LISTINGS:-0}" = 1 ] || rm -f "$dir/$name.numbers"
cat "$result"
