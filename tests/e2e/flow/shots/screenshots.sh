#!/usr/bin/env bash
# Writes the flow's screenshots for docs/ under a virtual X server: the program's own loading
# scene and main menu (its --screenshot switch), then flow_shots for the level list, a level, the
# settings dialog, the win dial, the achievements, the sign-in, the share view and the lucky cards.
#   tests/e2e/flow/shots/screenshots.sh [BUILD_FOLDER]      (default build)
set -euo pipefail
cd "$(dirname "$0")/../../../.."
build=${1:-build}
game=$build/src/app/game
shots=$build/tests/e2e/flow/shots/flow_shots
for p in "$game" "$shots"; do
    [ -x "$p" ] || { echo "no program at $p (build the 'game' and 'flow_shots' targets)" >&2; exit 1; }
done
size=750x1334
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 850x1434x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r display <"$fifo"
rm -f "$fifo"
data=$(mktemp -d)
out=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$data" "$out"' EXIT
export DISPLAY=":$display" ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy GAME_DATA_DIR=$data
"$game" --size $size --frames 20 --screenshot docs/flow-loading.png
"$game" --size $size --frames 150 --screenshot docs/flow-menu.png
"$shots" --out "$out" --size $size
for name in levels level settings dial achievements signin share lucky; do
    cp "$out/flow-$name-$size.png" "docs/flow-$name.png"
done
