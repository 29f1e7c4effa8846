#!/usr/bin/env bash
# smoke.sh PROGRAM: runs every benchmark of one Google Benchmark program once, briefly, on its own
# virtual X server (the window benchmarks need a display of at least 1080x1920). The test build's
# smoke run (CTest's Bench.* tests); the figures mean nothing there.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
start_xvfb 1180x2020
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
"$1" --benchmark_min_time=0.001
