#!/usr/bin/env bash
# Writes screenshots of chosen scenes under a virtual X server, one PNG per scene:
#   tests/app/screenshots.sh OUT_FOLDER [SCENE...]        (default scene: test)
# SIZE (default 450x800), FRAMES (frames run before the picture, default 30) and GAME (the
# program, default build/tests/app/test_scene_game: the game's shell, which also has the test
# scene) may be set in the environment.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:?usage: tests/app/screenshots.sh OUT_FOLDER [SCENE...]}
shift
scenes=("$@")
[ ${#scenes[@]} -gt 0 ] || scenes=(test)
game=${GAME:-build/tests/app/test_scene_game}
[ -x "$game" ] || { echo "no program at $game (build the 'test_scene_game' target, or set GAME)" >&2; exit 1; }
mkdir -p "$out"
size=${SIZE:-450x800}
width=${size%x*}
height=${size#*x}

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "$((width + 100))x$((height + 100))x24" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r display <"$fifo"
rm -f "$fifo"
trap 'kill $xvfb 2>/dev/null || true' EXIT

for scene in "${scenes[@]}"; do
    DISPLAY=":$display" ASAN_OPTIONS=detect_leaks=0 "$game" --size "$size" --scene "$scene" \
        --frames "${FRAMES:-30}" --screenshot "$out/$scene.png"
done
