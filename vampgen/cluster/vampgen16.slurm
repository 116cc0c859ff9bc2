#!/bin/bash
# The sixteen-digit count on a Slurm cluster: one coordinating rank plus one searching rank per
# node, each searching rank on all the cores of its node. Submit with `sbatch vampgen16.slurm`;
# submit the same script again after a failure or a time limit: it resumes from the checkpoint.
#SBATCH --job-name=vampgen16
#SBATCH --nodes=8
#SBATCH --ntasks=9
#SBATCH --cpus-per-task=32
#SBATCH --time=04:00:00
#SBATCH --output=vampgen16-%j.log
#SBATCH --overcommit

set -euo pipefail
# vampgen must be installed on every node (or named by its full path on a shared file system), and
# the checkpoint on a file system that the first node sees in every job (here the submit folder).
# The vampgen with MPI is vampgen-mpi where it comes from the vampires-mpi package; VAMPGEN names
# another (a build's own vampgen, say).
cd "$SLURM_SUBMIT_DIR"
mpirun --map-by node --bind-to none \
  "${VAMPGEN:-vampgen-mpi}" --digits 16 --threads "$SLURM_CPUS_PER_TASK" --checkpoint vampgen16.ckpt \
  --output vampgen16.count
# The count is in the file, which rank 0 writes and checks itself (mpirun's forwarding of standard
# output drops write errors).
cat vampgen16.count   # 11039126154 when the whole run is done
