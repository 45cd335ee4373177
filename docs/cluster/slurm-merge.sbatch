#!/bin/bash
# Puts the outputs of slurm-shards.sbatch together into what one run over the whole list prints,
# once every task of the array has ended well (submit it with --dependency=afterok:JOBID):
#
#   sbatch --dependency=afterok:$shards slurm-merge.sbatch RESULTS MERGED [OUTPUT-OPTION...]
#
# MERGED receives the rows as the run prints them, or as the OUTPUT-OPTIONs ask (--json,
# --jsonl, --clipboard-text, --save-spaced FILE, --save-comma FILE); the final message is in the
# job's log. The merge refuses, with status 2, shards of different lists or options, a missing
# shard and one cut short.
#SBATCH --job-name=tessaline-merge
#SBATCH --output=tessaline-merge-%j.log
set -euo pipefail
results=$1 merged=$2
shift 2
status=0
tessaline-cli --merge "$results"/shard-*.jsonl "$@" >"$merged" || status=$?
((status <= 1)) || exit "$status"
