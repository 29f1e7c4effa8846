#!/usr/bin/env bash
# Memory over a long stretch of random play: the headless monkey (tools/monkey) in a Release build
# without sanitizers, for MINUTES minutes (default 60) at 1080x1920, printing resident memory
# every 30 s; then the figure of the goal: resident memory at the end within 10% of its value
# after the first five minutes. Builds in build-soak (BUILD_DIR overrides).
#   bench/monkey.sh 60 | tee monkey.txt
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-60}
build=${BUILD_DIR:-build-soak}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_BUILD_TESTS=OFF -DGAME_BUILD_BENCH=OFF \
        "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target monkey >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
GAME_ASSETS_DIR="$PWD/assets" "$build/tools/monkey/monkey" --seconds $((minutes * 60)) --every 30 \
    --size 1080x1920 --seed 7 | tee "$out"
bench/monkey-figures.sh "$out"
