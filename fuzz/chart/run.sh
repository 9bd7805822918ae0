#!/usr/bin/env bash
# Runs the chart fuzzer for a bounded time: run.sh <chart_fuzz binary> [seconds, default 60].
# New inputs go to a scratch folder, so the committed seeds stay as they are.
set -euo pipefail
binary="$1"
seconds="${2:-60}"
seeds="$(cd "$(dirname "$0")" && pwd)/seeds"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 "$work" "$seeds"
