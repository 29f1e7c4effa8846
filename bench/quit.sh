#!/usr/bin/env bash
# How long the SDL2 program takes to end once the player quits, under a virtual X server: the
# time from the last event sent (the second Escape, or the window's close button) to the end of
# the process, 5 runs of each from the main menu, and of the close button while the loading
# scene still loads the main one (its worker is stopped, not waited out). Builds a Release build
# without sanitizers in build-measure (BUILD_DIR overrides); arguments go to the game. Goal: at
# most 200 ms. SDL_AUDIODRIVER=dummy gives the program a sound device where the machine has none.
#   bench/quit.sh [RUNS [GAME ARGUMENTS]]
# Measured on the 15-core build machine, Xvfb, software renderer, `SDL_AUDIODRIVER=dummy
# bench/quit.sh 3` (medians): back from the menu 8 ms, close from the menu 4 ms, close while
# loading 6 ms; before the sound device was left to the process's end: 79, 70 and 73 ms, most
# of it waiting for the sound thread to finish its buffer. Without a sound device: 16, 11, 10 ms
# before, 13, 10, 6 ms now.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
shift || true
. bench/common.sh
build_release game
export GAME_ASSETS_DIR="$PWD/assets"
export GAME_DATA_DIR
GAME_DATA_DIR=$(mktemp -d)
start_xvfb 1200x2000
log=$(mktemp)
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$GAME_DATA_DIR" "$log"
}
trap cleanup EXIT

for case in back:3 close:3 close:0.1; do
    how=${case%:*} settle=${case#*:}
    times=()
    for _ in $(seq "$runs"); do
        "$game" "$@" >"$log" 2>&1 &
        pid=$!
        window=$(bench/xsend.py wait "Tile Puzzle")
        sleep "$settle" # 3 s: the loading scene, then the main menu
        times+=("$(bench/xsend.py quit "$pid" "$window" "$how")")
        status=0
        wait "$pid" || status=$?
        [ "$status" -eq 0 ] || { echo "the program ended with status $status:" >&2; tail -5 "$log" >&2; }
    done
    median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
    where=$([ "$settle" = 3 ] && echo "the menu" || echo "loading")
    printf 'quit by %-5s from %-8s %4s ms median (runs: %s; goal 200)\n' "$how" "$where:" "$median" "${times[*]}"
done
