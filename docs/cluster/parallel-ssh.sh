#!/bin/bash
# The shards of one list of PDFs run by GNU parallel on the hosts it reaches over SSH, their
# outputs gathered here in one file, which the merge reads:
#
#   HOSTS=2/node1,2/node2 parallel-ssh.sh N LIST OUTPUT [OPTION...]
#   tessaline-cli --merge OUTPUT [OUTPUT-OPTION...] >merged
#
# N is the number of shards, LIST names the PDFs one a line (as --files-from reads it), OUTPUT
# receives the shards' outputs one after the other, and the OPTIONs are the run's own (--mode,
# --text, --source-column...). HOSTS is GNU parallel's --sshlogin: "2/node1" runs up to 2 shards
# at once on node1, ":" is this machine (the default). AT_ONCE shards run at once on a host
# (parallel's --jobs; default 100%: as many as its CPUs, or the number before its name).
# Each shard converts JOBS files at once (default 2). Every host needs the tessaline package
# (scripts/package builds it) installed, and keeps converted texts on its own disk
# (TESSALINE_CACHE, default /var/tmp/tessaline-cache-$USER on the host).
#
# PDFs on storage that every host mounts at the same paths are read there. Otherwise set
# TRANSFER=1: each shard's PDFs are packed here, sent along with the list by --transferfile,
# read on the host in a folder of their own, and removed again; LIST must then name them by
# paths relative to this folder, where this script is run.
set -euo pipefail
shards=$1 list=$2 output=$3
shift 3
# Each argument quoted for the shell on the host; nothing for none.
quoted() {
    local argument
    for argument; do printf ' %q' "$argument"; done
}
# Expanded on the host, by the shell that runs the shard there.
cache=${TESSALINE_CACHE:-'/var/tmp/tessaline-cache-$USER'}
shard="tessaline-cli --shard {}/$shards --jsonl --quiet --jobs ${JOBS:-2} --cache-dir \"$cache\""
# Status 1 says some PDF could not be read, which the shard's output names: not a failed job.
ran='status=0; '"$shard"' --files-from $list $options || status=$?; [ $status -le 1 ]'
transfer=()
if [[ -n ${TRANSFER:-} ]]; then
    for ((k = 1; k <= shards; k++)); do
        tessaline-cli --shard "$k/$shards" --list --files-from "$list" "$@" |
            tar --create --ignore-failed-read --file "tessaline-pdfs-$k.tar" --verbatim-files-from --files-from -
    done
    trap 'rm -f tessaline-pdfs-*.tar' EXIT
    transfer=(--transferfile "$list" --transferfile 'tessaline-pdfs-{}.tar' --cleanup)
    ran='mkdir tessaline-{} && tar -xf tessaline-pdfs-{}.tar -C tessaline-{} && cd tessaline-{} &&
        { status=0; '"$shard"' --files-from ../$list $options || status=$?; } &&
        cd .. && rm -rf tessaline-{} && [ $status -le 1 ]'
fi
ran=${ran//\$list/$(printf %q "$list")}
ran=${ran//\$options/$(quoted "$@")}
# --group prints each shard's output whole, the shards one after the other.
parallel --will-cite --group --sshlogin "${HOSTS:-:}" --jobs "${AT_ONCE:-100%}" "${transfer[@]}" \
    "$ran" ::: $(seq 1 "$shards") >"$output"
