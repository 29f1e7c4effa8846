#!/usr/bin/env bash
# Time from a program's start to its first frame on screen, the game's (release build, a 1080x1920
# window) beside gTans's (Debian package gtans, a GTK puzzle game) in the same run: each on its own
# virtual X server, started in turn RUNS times (default 7), the median of each and their ratio.
# The game says when its first frame is shown (--timing: the wall clock after the first present);
# gTans's is the first damage of the top-level window it makes (bench/xsend.py first-frame), which
# for a GTK window is its map, when the server paints its background, a little before GTK draws
# into it: if anything, in gTans's favour.
#   bench/first_frame.sh            the figures
#   RUNS=15 bench/first_frame.sh
#   GAME=/other/build/src/app/game bench/first_frame.sh    another build of the game (before/after)
# Installs gtans when it is missing. The goal: the game at most 1.5 times gTans.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
runs=${RUNS:-7}
peer=/usr/games/gtans
if [ ! -x "$peer" ]; then
    apt-get install -y gtans >/dev/null
fi
if [ -n "${GAME:-}" ]; then
    game=$(realpath "$GAME")
else
    build_release game
fi
export GAME_ASSETS_DIR="$PWD/assets"
data=$(mktemp -d)
home=$(mktemp -d)
start_xvfb 1200x2000
game_display=$DISPLAY
game_xvfb=$xvfb
start_xvfb 1200x2000
peer_display=$DISPLAY
peer_xvfb=$xvfb
cleanup() {
    kill "$game_xvfb" "$peer_xvfb" 2>/dev/null || true
    rm -rf "$data" "$home"
}
trap cleanup EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

game_times=()
peer_times=()
for _ in $(seq "$runs"); do
    # A player's second start: the data folder (and any cache the game keeps) from the runs before.
    start=$(date +%s%N)
    line=$(DISPLAY=$game_display GAME_DATA_DIR=$data "$game" --size 1080x1920 --timing --frames 3 2>/dev/null |
        grep -m1 first-frame-epoch-ns || true)
    [ -n "$line" ] || { echo "the game showed no frame" >&2; exit 1; }
    game_times+=("$(awk -v a="$start" -v b="${line#*=}" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')")
    peer_times+=("$(DISPLAY=$peer_display HOME=$home python3 bench/xsend.py first-frame "$peer")")
done
g=$(printf '%s\n' "${game_times[@]}" | median)
p=$(printf '%s\n' "${peer_times[@]}" | median)
echo "first frame, median of $runs (ms): game $g (runs: ${game_times[*]})"
echo "                               gTans $p (runs: ${peer_times[*]})"
awk -v g="$g" -v p="$p" 'BEGIN { printf "game / gTans: %.2f (goal at most 1.50)\n", g / p }'
