#!/usr/bin/env bash
# Runs the save-file fuzzer for a bounded time: run.sh <save_file_fuzz binary> [seconds, default 20].
# Seeds are the test fixtures (save files written by .NET and by us); new inputs go to a
# scratch folder, so the fixtures stay as they are.
set -euo pipefail
binary="$1"
seconds="${2:-20}"
seeds="$(cd "$(dirname "$0")/../../tests/game/meta/fixtures" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 "$work" "$seeds"
