#!/bin/bash
# One shard of a list of PDFs per task of a Slurm job array; slurm-merge.sbatch puts the shards'
# outputs together once every task has ended well:
#
#   shards=$(sbatch --parsable --array=1-16 slurm-shards.sbatch LIST RESULTS [OPTION...])
#   sbatch --dependency=afterok:$shards slurm-merge.sbatch RESULTS MERGED [OUTPUT-OPTION...]
#
# LIST names the PDFs one a line (as --files-from reads it), by the same paths on every node;
# RESULTS is a folder on shared storage, where task K writes shard-K.jsonl; the OPTIONs are the
# run's own (--mode, --text, --source-column...), the same for every task. Each node needs the
# tessaline package (scripts/package builds it) installed. TESSALINE_CACHE names the folder that
# keeps converted texts between runs, on the node's own disk (default
# /var/tmp/tessaline-cache-$USER): a second run over the same PDFs reads them from there.
#SBATCH --job-name=tessaline-shards
#SBATCH --cpus-per-task=2
#SBATCH --output=tessaline-shards-%A_%a.log
set -euo pipefail
list=$1 results=$2
shift 2
shard=$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT
cache=${TESSALINE_CACHE:-/var/tmp/tessaline-cache-$USER}
status=0
tessaline-cli --shard "$shard" --jsonl --quiet --jobs "${SLURM_CPUS_PER_TASK:-2}" \
    --cache-dir "$cache" --files-from "$list" "$@" >"$results/shard-$SLURM_ARRAY_TASK_ID.jsonl" ||
    status=$?
# Status 1 says some PDF could not be read: the shard's output names it, and the merge says so
# again. Anything else is a failed task, which keeps the merge from starting.
((status <= 1)) || exit "$status"
