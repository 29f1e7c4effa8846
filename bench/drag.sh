#!/usr/bin/env bash
# What a drag costs: the release program and gTans (a GTK tangram game, the peer) side by side in
# one run under one virtual X server, both windows 1080x1920, each with a piece dragged by
# xdotool in a steady back-and-forth (MOVES pointer motions, RATE a second). For each: the CPU
# time of all of the process's threads over the drag, per pointer motion and (for the game) per
# frame it showed, the frames a second, and the page faults per frame (minor faults of the
# process over the drag). The drag is measured once steady: one back-and-forth (120 motions)
# comes first, not counted. The game plays the largest level (expert level 21, 13 x 11 cells, 22
# pieces), reached by clicking as a player would, with the levels unlocked in the preference
# store beforehand; it draws with the software renderer unless RENDERER names another
# (RENDERER=opengl: SDL's OpenGL renderer, on the machine's GL).
#   bench/drag.sh                     the figures
#   RATE=240 bench/drag.sh            a faster pointer: the frames stay at the display's rate
#   RENDERER=opengl bench/drag.sh     the game with OpenGL
# Needs Xvfb, xdotool and sqlite3, and gTans, which it installs when missing (apt-get install
# gtans); they are only for measuring, so tools/deps.sh does not install them.
# Builds the release build in build-measure (BUILD_DIR overrides).
# Goals (software renderer, 1080x1920): CPU per frame at most 2.5 ms; CPU per pointer motion at
# most 10 times gTans's. With OpenGL: the process's CPU while dragging at most 76% of a core.
#
# Measured with `bench/drag.sh` and `RENDERER=opengl bench/drag.sh` on the 15-core build machine
# (Xvfb, no GPU: OpenGL is Mesa's llvmpipe), 600 motions; before: the build before the draw list's
# damage, frame pacing and heap buffers:
#                              before                          now
#   software, CPU a motion     7.98 ms (74.3 x gTans 0.107)    0.65 ms (2.8 x gTans 0.232)
#   software, CPU a frame      -                               1.06 ms, 44.8 frames/s
#   software, page faults      -                               11.9 a frame
#   OpenGL, process CPU        148.5% of a core                73.6% of a core
# Page faults a frame, 3 January 2027 (load 10-25): 11.9 before was a second's hold of the piece
# before the drag letting every rendering go (the frames that changed nothing ended frames for
# the renderer's caches), so that the first move rasterised the whole screen again; without the
# back-and-forth first (the old measure) 0.00 or 8.2 by the hold's length, 0.6 with that mended
# (the heap's first growth); measured as now, 0.00-0.02. `RATE=500 MOVES=1500 bench/drag.sh`:
# xdotool delivers 449 motions a second and the game shows 57.8 frames a second (at most 60).
# OpenGL (Mesa's llvmpipe says it waits for vsync and does not): 65.7 frames a second, 146% of a
# core, before the pacing counted a run's presents; 57.2 frames a second, 121% of a core after
# (21 ms of the processor's time a frame, each drawn whole); 58.8 frames a second, 82.0% of a
# core (14.0 ms a frame) once OpenGL draws into a kept picture of the window only what changed
# and copies it whole for each present (goal 76%: missed; what is left is Mesa rasterising the
# copy and the changed part, and the present's own copy to the X server).
set -euo pipefail
cd "$(dirname "$0")/.."
moves=${MOVES:-600}
rate=${RATE:-120}
for tool in Xvfb xdotool sqlite3; do
    command -v "$tool" >/dev/null || { echo "bench/drag.sh needs $tool (apt-get install xvfb xdotool sqlite3)" >&2; exit 1; }
done
gtans=$(command -v gtans || echo /usr/games/gtans)
if [ ! -x "$gtans" ]; then
    echo "installing gTans, the peer (apt-get install gtans)" >&2
    apt-get install -y -qq gtans >/dev/null || sudo apt-get install -y -qq gtans >/dev/null
fi
. bench/common.sh
build_release game
sync "$game"
# Whether the program tells its frames (an older build does not: CPU a motion only).
counts=0
"$game" --help 2>/dev/null | grep -q frames-presented && counts=1
work=$(mktemp -d)
start_xvfb 1200x2000
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cputime() { cat /proc/"$1"/task/*/schedstat | awk '{ns += $1} END {printf "%.0f\n", ns}'; }
faults() { awk '{print $10}' /proc/"$1"/stat; }

# drag WINDOW X Y DX DY: presses at X, Y, then moves MOVES times at RATE a second back and forth
# by up to DX, DY, and releases; one xdotool for the whole drag, so the pointer keeps its rate.
drag_commands() {
    local x=$1 y=$2 dx=$3 dy=$4 n=${5:-$moves} pause
    pause=$(awk -v r="$rate" 'BEGIN { printf "%.4f", 1 / r }')
    awk -v n="$n" -v x="$x" -v y="$y" -v dx="$dx" -v dy="$dy" -v p="$pause" 'BEGIN {
        for (i = 1; i <= n; i++) {
            t = (i % 120) / 120; t = t < 0.5 ? 2 * t : 2 - 2 * t
            printf "mousemove %d %d sleep %s ", x + dx * t, y + dy * t, p
        }
    }'
}

# measure NAME PID X Y DX DY: one line of the table; with the game, also asks it for its frames.
measure() {
    local name=$1 who=$2 x=$3 y=$4 dx=$5 dy=$6 c0 c1 f0 f1 t0 t1 frames0=0 frames1=0 commands
    commands=$(drag_commands "$x" "$y" "$dx" "$dy")
    xdotool mousemove "$x" "$y" sleep 0.3 mousedown 1 sleep 0.3 mousemove $((x + 5)) $((y + 5)) sleep 0.3
    # One back-and-forth first, not counted: the steady drag is measured, not the first time
    # each place and size is drawn.
    # shellcheck disable=SC2046
    xdotool $(drag_commands "$x" "$y" "$dx" "$dy" 120)
    if [ "$name" = game ] && [ "$counts" = 1 ]; then
        kill -USR1 "$who"
        sleep 0.2
        frames0=$(tail -1 "$work/frames" | sed -n 's/frames-presented=//p')
    fi
    c0=$(cputime "$who") f0=$(faults "$who") t0=$(date +%s%N)
    # shellcheck disable=SC2086
    xdotool $commands
    c1=$(cputime "$who") f1=$(faults "$who") t1=$(date +%s%N)
    if [ "$name" = game ] && [ "$counts" = 1 ]; then
        kill -USR1 "$who"
        sleep 0.2
        frames1=$(tail -1 "$work/frames" | sed -n 's/frames-presented=//p')
    fi
    xdotool mouseup 1
    awk -v name="$name" -v ns=$((c1 - c0)) -v wall=$((t1 - t0)) -v n="$moves" -v fr=$((frames1 - frames0)) \
        -v pf=$((f1 - f0)) 'BEGIN {
        printf "  %-34s %4.0f motions/s  %6.3f ms CPU a motion", name, n / (wall / 1e9), ns / 1e6 / n
        if (fr > 0) printf "  %6.3f ms a frame  %5.1f frames/s  %5.2f page faults a frame", ns / 1e6 / fr, fr / (wall / 1e9), pf / fr
        printf "  %5.1f%% of a core\n", ns / wall * 100
    }'
    echo "$name $(((c1 - c0) / moves))" >>"$work/per-motion"
}

# The game on the largest level.
data="$work/data"
mkdir -p "$data"
opened=$(printf 'True|%.0s' $(seq 21))
sqlite3 "$data/prefs.sqlite" "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value);
    INSERT INTO prefs VALUES ('isGuided', 1), ('isEasyOpen', 1), ('maxopen', 89),
    ('maxopen_eHard', 20), ('hardlevel', 20), ('isHardOpen2', '${opened%|}'),
    ('lastSignedDate', '$(date +%Y%m%d)');"
renderer=()
[ -n "${RENDERER:-}" ] && renderer=(env SDL_RENDER_DRIVER="$RENDERER")
GAME_DATA_DIR=$data GAME_ASSETS_DIR="$PWD/assets" "${renderer[@]}" "$game" --size 1080x1920 --timing \
    >"$work/frames" 2>"$work/log" &
pid=$!
window=$(xdotool search --sync --pid "$pid" | head -1)
xdotool windowmove "$window" 0 0
sleep 4
xdotool mousemove --window "$window" 540 1406 click 1 # Expert
sleep 2
xdotool mousemove --window "$window" 147 1439 click 1 # level 21, the first item of the list's fifth row
sleep 5
drawn_with=$(sed -n 's/.* with the \([a-z0-9]*\) renderer.*/\1/p' "$work/log" | head -1)
echo "1080x1920 windows, $moves pointer motions at $rate a second; the game draws with the $drawn_with renderer"
# A piece of the tray (its first row's first piece), moved over the board and back.
measure game "$pid" 150 1500 500 -700
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=

# gTans: its square tan, moved over its play area and back.
HOME="$work" "$gtans" >/dev/null 2>&1 &
pid=$!
window=$(xdotool search --sync --pid "$pid" --onlyvisible | head -1)
xdotool windowmove "$window" 0 0 windowsize "$window" 1080 1920
sleep 3
measure gTans "$pid" 605 620 -400 500
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
awk '{ v[$1] = $2 } END { if (v["gTans"] > 0) printf "  game / gTans CPU a motion: %.1f times\n", v["game"] / v["gTans"] }' \
    "$work/per-motion"
