#!/usr/bin/env bash
# Runs one fuzz target for a bounded time over a copy of its seed corpus, so the repository is
# never written. A crash, hang or leak fails the test and leaves its input in the artifact folder.
# usage: run_fuzz.sh TARGET CORPUS SECONDS ARTIFACT_DIR
set -euo pipefail
target=$1 corpus=$2 seconds=$3 artifacts=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$artifacts"
cp -R "$corpus"/. "$work/corpus/"
name=$(basename "$target")
cd "$work"
"$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=16384 \
  -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$work/corpus"
