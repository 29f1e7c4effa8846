#!/usr/bin/env bash
# Whole-process figures of the SDL2 program under a virtual X server: time from process start to
# the first frame on screen (median of 5 starts), peak memory (VmHWM), idle CPU over 10 s of the
# still main menu and of a still level (expert level 1, reached by clicks on the default window)
# beside `sleep` as the floor and idle peers where installed (zenity, a GTK program; xmessage, a
# plain X one), then the drawing benchmark
# (bench/render.cpp). Builds a Release build without sanitizers in build-measure (BUILD_DIR
# overrides). Arguments go to the game (e.g. --scene X).
# Goals: first frame within 150 ms, peak memory under 60 MB, idle CPU 0.0% of a core.
#
# Idle CPU measured with `bench/measure.sh` on the 15-core build machine (Xvfb, software
# renderer, no sound card), CPU time of all threads and wake-ups over 10 s:
#                              before (20 Hz idle steps)     now (sleeps until due or an event)
#   sleep (the floor)          0.000%   0.0 wake-ups/s       0.000%   0.0 wake-ups/s
#   xmessage                   0.000%   0.0 wake-ups/s       0.000%   0.0 wake-ups/s
#   game: the main menu        0.480%  39.5 wake-ups/s       0.000%   0.0 wake-ups/s
#   game: a still level        0.652%  39.2 wake-ups/s       0.000%   0.0 wake-ups/s
# With a sound device (`SDL_AUDIODRIVER=dummy bench/measure.sh`) SDL's sound thread mixes the
# looping music, 43 wake-ups/s (one per 1024-sample buffer): menu 0.63% before, 0.21% now; level
# 0.75% before, 0.25% now. All of that is the sound thread; the game's own loop sleeps.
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

# Idle CPU: the CPU time of all of a process's threads (nanoseconds, from schedstat) and its
# wake-ups (voluntary context switches) over 10 s of a still screen, after 3 s to settle.
cputime() { cat /proc/"$1"/task/*/schedstat | awk '{ns += $1} END {print ns + 0}'; }
wakeups() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n + 0}'; }
# idle NAME PID: one line of the table over the next 10 s
idle() {
    local c0 w0 c1 w1
    c0=$(cputime "$2") w0=$(wakeups "$2")
    sleep 10
    c1=$(cputime "$2") w1=$(wakeups "$2")
    awk -v name="$1" -v ns=$((c1 - c0)) -v w=$((w1 - w0)) \
        'BEGIN {printf "  %-32s %6.3f%% of a core  %5.1f wake-ups/s\n", name, ns / 1e9 / 10 * 100, w / 10}'
}
# The peers count beside the main menu, each in a measurement of its own.
"$game" "$@" >/dev/null 2>&1 &
pid=$!
window=$(bench/xsend.py wait "Tile Puzzle")
peers=()
sleep 20 &
peers+=($!)
names=("sleep (the floor)")
if command -v zenity >/dev/null; then
    zenity --info --text "an idle GTK program" 2>/dev/null &
    peers+=($!) names+=("zenity (an idle GTK program)")
fi
if command -v xmessage >/dev/null; then
    xmessage -geometry +0+0 "an idle X program" 2>/dev/null &
    peers+=($!) names+=("xmessage (an idle X program)")
fi
sleep 3
measures=()
for i in "${!peers[@]}"; do
    idle "${names[i]}" "${peers[i]}" >"$GAME_DATA_DIR/idle-0$i" &
    measures+=($!)
done
idle "game: the main menu" "$pid" >"$GAME_DATA_DIR/idle-2"
wait "${measures[@]}"
kill "${peers[@]}" 2>/dev/null || true
peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
# A still level: the expert list, then its first level (clicks on the default 450x800 window).
bench/xsend.py click "$window" 225 586
sleep 1
bench/xsend.py click "$window" 61 268
sleep 3
idle "game: a still level (expert 1)" "$pid" >"$GAME_DATA_DIR/idle-3"
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true

echo "renderer:           $("$game" --frames 1 "$@" 2>&1 | sed -n 's/.* with the \(.*\) renderer.*/\1/p' | head -1)"
echo "first frame:        ${first} ms after process start (median of ${times[*]}; goal 150)"
echo "peak memory:        $((peak / 1024)) MB (VmHWM ${peak} kB; goal 60)"
echo "idle CPU over 10 s (goal for the game: 0.0% of a core):"
cat "$GAME_DATA_DIR"/idle-*
echo
"$build/bench/render" --benchmark_counters_tabular=true
