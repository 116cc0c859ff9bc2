#!/bin/bash
# The eighteen-digit count on a Slurm cluster, as a job array of shards: each array task searches one
# of 256 shards of equal work (vampgen --shard K/256) over MPI on two nodes, with its own checkpoint,
# and reduces it to a line of its count of numbers and the SHA-256 of its listing (run-shard.sh).
# Submit with `sbatch vampgen18.slurm` from a folder that holds it and run-shard.sh; submit it again after failures or time limits: finished
# shards are left as they are and the others resume from their checkpoints. When every shard is
# done, `merge-shards.sh 18 256 vampgen18` checks them and prints the total; two runs agree when
# their merged outputs are the same, so a second site can check a count without any listing moved.
#
# The work: 2.48e16 candidate pairs, about 1500 core-hours with the avx512vbmi kernel and about
# 3200 with the avx2 kernel (see the README); a shard is a 256th of that, some 10 to 25 minutes
# on 64 cores. A shard's listing (some 40 GB) is written next to its checkpoint and removed once
# digested (KEEP_LISTINGS=1 keeps it).
#SBATCH --job-name=vampgen18
#SBATCH --array=1-256%16
#SBATCH --nodes=2
#SBATCH --ntasks=3
#SBATCH --cpus-per-task=32
#SBATCH --time=02:00:00
#SBATCH --output=vampgen18-%A-%a.log
#SBATCH --overcommit

set -euo pipefail
# vampgen (with MPI: vampgen-mpi from the vampires-mpi package, or a build with Open MPI) on every
# node, and the work folder on a file system that every node of the job sees.
cd "$SLURM_SUBMIT_DIR"
export VAMPGEN=${VAMPGEN:-vampgen-mpi}
"$SLURM_SUBMIT_DIR/run-shard.sh" 18 "$SLURM_ARRAY_TASK_ID" 256 vampgen18 \
  mpirun --map-by node --bind-to none
