#!/usr/bin/env bash
# run_fuzzer.sh TARGET SEEDS SECONDS: one short libFuzzer run from the committed seeds. New
# inputs land in a folder that is thrown away afterwards.
set -euo pipefail
target="$1" seeds="$2" seconds="$3"
found="$(mktemp -d)"
trap 'rm -rf "$found"' EXIT
"$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 "$found" "$seeds"
