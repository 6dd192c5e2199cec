#!/usr/bin/env bash
# Runs one fuzz target on its seeds for a few seconds: every seed first, then new inputs grown
# from them in a scratch corpus (the seed folders are only read). Non-zero on any crash, leak,
# undefined behaviour or time-out, with the input libFuzzer kept named in its output.
#   fuzz/run-seeds.sh TARGET SECONDS [-LIBFUZZER_FLAG=VALUE...] SEED_FOLDER...
set -euo pipefail
target=$1
seconds=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
cd "$work"
exec "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
  "$work/corpus" "$@"
