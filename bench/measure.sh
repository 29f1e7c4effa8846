#!/usr/bin/env bash
# Whole-process figures of the SDL2 program under a virtual X server: time from process start to
# the first frame on screen (median of 5 starts), peak memory (VmHWM) and idle CPU over 10 s of
# an idle screen, then the drawing benchmark (bench/render.cpp). Builds a Release build without
# sanitizers in build-measure (BUILD_DIR overrides). Arguments go to the game (e.g. --scene X).
# Goals: first frame within 150 ms, peak memory under 60 MB, idle CPU under 1% of a core.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
build_release game render
export GAME_ASSETS_DIR="$PWD/assets"
export GAME_DATA_DIR
GAME_DATA_DIR=$(mktemp -d)
start_xvfb 1200x2000
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$GAME_DATA_DIR"
}
trap cleanup EXIT

# Time to the first frame: the program prints the wall clock when its first frame is shown.
times=()
for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    line=$("$game" --timing --frames 3 "$@" 2>/dev/null | grep -m1 first-frame-epoch-ns || true)
    [ -n "$line" ] || { echo "the program showed no frame" >&2; exit 1; }
    times+=($(((${line#*=} - start) / 1000000)))
done
first=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)

# Memory and idle CPU: let the screen settle for 3 s, then count 10 s of CPU time.
"$game" "$@" >/dev/null 2>&1 &
pid=$!
sleep 3
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
t0=$(ticks)
sleep 10
t1=$(ticks)
peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true
hz=$(getconf CLK_TCK)

echo "renderer:           $("$game" --frames 1 "$@" 2>&1 | sed -n 's/.* with the \(.*\) renderer.*/\1/p' | head -1)"
echo "first frame:        ${first} ms after process start (median of ${times[*]}; goal 150)"
echo "peak memory:        $((peak / 1024)) MB (VmHWM ${peak} kB; goal 60)"
echo "idle CPU:           $(awk -v d=$((t1 - t0)) -v hz="$hz" 'BEGIN {printf "%.2f", 100 * d / hz / 10}')% of a core over 10 s (goal 1)"
echo
"$build/bench/render" --benchmark_counters_tabular=true
