#!/usr/bin/env bash
# Memory of the release program under a virtual X server, in a 1080x1920 window, on a new player's
# main menu and in the largest level (expert level 21: 13 x 11 cells, 22 pieces), reached by
# clicking as a player would (Expert, then the level's item, with the levels unlocked in the
# preference store beforehand), beside gTans (Debian package gtans, a GTK puzzle game) on its
# start screen, in the same run:
#   alone         each program on its own display with nothing else of ours running, one after
#                 the other: the library code it maps is private to it unless some other process
#                 on the machine maps the same library (how most players run it);
#   beside gTans  the game and gTans running at once, each on its own display: the libraries both
#                 map are shared between them.
# For each: USS (private memory: Private_Clean + Private_Dirty, summed over /proc/PID/smaps), PSS
# (proportional set size: shared pages divided among the processes mapping them), the number of
# shared libraries mapped, and the USS with no other process sharing its files (its private pages
# and every resident page of the program and its libraries: what USS is when nothing else on the
# machine maps the same libraries, which on a shared machine USS alone cannot show). Each figure is the median of RUNS starts (default 3), read after the
# screen has settled; for the game also where its private pages are: the heap, other anonymous
# memory, file data written (relocations) and file code.
#   bench/memory.sh             the figures
#   bench/memory.sh --profile   also heap profiles of both screens: what is alive once settled
#   RUNS=0 bench/memory.sh --profile   the profiles only
# Needs Xvfb, xdotool and sqlite3 (and heaptrack for --profile); they are only for measuring, so
# tools/deps.sh does not install them: apt-get install xvfb xdotool sqlite3 heaptrack. Installs
# gtans when it is missing.
# Builds the release build in build/ (BUILD_DIR overrides) as ./play.sh does.
# Goals: the game's USS on the menu and in the level, alone, at most gTans's alone; at most 60
# libraries mapped on the menu.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
runs=${RUNS:-3}
profile=0
[ "${1:-}" = "--profile" ] && profile=1
for tool in Xvfb xdotool sqlite3; do
    command -v "$tool" >/dev/null || { echo "bench/memory.sh needs $tool (apt-get install xvfb xdotool sqlite3)" >&2; exit 1; }
done
peer=/usr/games/gtans
[ -x "$peer" ] || apt-get install -y gtans >/dev/null
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target game >/dev/null
game=$(realpath "$build/src/app/game")
# A freshly linked program's pages are dirty in the page cache until written back, and would
# count as written memory of the process.
sync "$game"
size=1080x1920

work=$(mktemp -d)
# A display of its own for each program; prints the display's name, sets $xvfb.
new_display() {
    local fifo="$work/display-$1"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1200x2000x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    xvfbs+=($!)
    read -r display <"$fifo"
    echo ":$display"
}
xvfbs=()
game_display=$(new_display game)
peer_display=$(new_display peer)
export DISPLAY=$game_display
pid=
job=
peer_pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null
    kill "${xvfbs[@]}" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# kB of private pages: total, heap, other anonymous, file-backed written (relocated data of the
# program and its libraries), file-backed clean (their code, private while no other process maps
# it); then PSS in kB, the number of shared libraries mapped, the USS the process would have
# with no other process mapping its files (its private pages and every resident page of the
# program and its libraries; the window's surface, shared with the X server, left out), and the
# peak resident size (VmHWM, shared pages too). The last but one does not move with what else
# runs on the machine, as USS does.
private() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { kind = ($6 == "[heap]") ? "heap" : ($6 == "" || $6 ~ /^\[/) ? "anon" : ($6 ~ /^\/SYSV/) ? "shm" : "file"
                                  if ($6 ~ /\.so(\.[0-9.]+)?$/ || $6 ~ /\.so\./) libs[$6] = 1 }
         /^Private_Dirty:/ { kb[kind] += $2; all += $2 }
         /^Private_Clean:/ { kb[kind == "file" ? "code" : kind] += $2; all += $2 }
         /^Shared_(Clean|Dirty):/ { if (kind == "file") shared += $2 }
         /^Pss:/ { pss += $2 }
         END { n = 0; for (l in libs) n++
               printf "%d %d %d %d %d %d %d %d ", all, kb["heap"], kb["anon"], kb["file"], kb["code"], pss, n, all + shared }' "/proc/$1/smaps"
    awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"
}

# Starts gTans on its own display and waits for its window; sets peer_pid.
start_peer() {
    mkdir -p "$work/peer-home"
    DISPLAY=$peer_display HOME="$work/peer-home" "$peer" >/dev/null 2>&1 &
    peer_pid=$!
    DISPLAY=$peer_display xdotool search --sync --pid "$peer_pid" >/dev/null
    sleep 4
}

stop_peer() {
    kill "$peer_pid" 2>/dev/null || true
    wait "$peer_pid" 2>/dev/null || true
    peer_pid=
}

# A fresh data folder; with "level", one whose player has unlocked every expert level and has
# signed in today (no sign-in dialog over the menu).
data_folder() {
    local folder="$work/data-$RANDOM$RANDOM"
    mkdir -p "$folder"
    if [ "$1" = level ]; then
        local opened
        opened=$(printf 'True|%.0s' $(seq 21))
        sqlite3 "$folder/prefs.sqlite" "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value);
            INSERT INTO prefs VALUES ('isGuided', 1), ('isEasyOpen', 1), ('maxopen', 89),
            ('maxopen_eHard', 20), ('hardlevel', 20), ('isHardOpen2', '${opened%|}'),
            ('lastSignedDate', '$(date +%Y%m%d)');"
    fi
    echo "$folder"
}

click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# Starts the game (under $wrapper, if set) and leaves it on the screen asked for; sets pid.
start() {
    local screen=$1
    GAME_DATA_DIR=$(data_folder "$screen") ${wrapper:-} "$game" --size "$size" >"$work/log" 2>&1 &
    pid=$!
    job=$pid
    if [ -n "${wrapper:-}" ]; then
        local child=
        for _ in $(seq 50); do
            child=$(pgrep -P "$pid" -x game || true)
            [ -n "$child" ] && break
            sleep 0.1
        done
        pid=$child
    fi
    local window
    window=$(xdotool search --sync --pid "$pid" | head -1)
    sleep 4
    if [ "$screen" = level ]; then
        click "$window" 540 1406 # Expert
        sleep 2
        click "$window" 147 1439 # level 21, the first item of the list's fifth row
    fi
    sleep 6
}

stop() {
    kill "${1:--TERM}" "$pid" 2>/dev/null || true
    wait "$job" 2>/dev/null || true
    pid=
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# One line of figures for the rows gathered ("uss heap anon file code pss libs unshared peak"
# each): the median start by USS, with the medians of PSS, of the library count and of the USS
# with nothing shared.
report() {
    local label=$1
    shift
    local rows=("$@") all pss libs unshared heap anon file code peak
    all=$(printf '%s\n' "${rows[@]}" | awk '{ print $1 }' | median)
    pss=$(printf '%s\n' "${rows[@]}" | awk '{ print $6 }' | median)
    libs=$(printf '%s\n' "${rows[@]}" | awk '{ print $7 }' | median)
    unshared=$(printf '%s\n' "${rows[@]}" | awk '{ print $8 }' | median)
    read -r _ heap anon file code _ _ _ peak < <(printf '%s\n' "${rows[@]}" | awk -v a="$all" '$1 == a' | head -1)
    printf '%-40s USS %5s MB  PSS %5s MB  %3s libraries  (USS of each run: %s)\n' "$label" "$(mb "$all")" \
        "$(mb "$pss")" "$libs" "$(printf '%s\n' "${rows[@]}" | awk '{ printf "%s%.1f", sep, $1 / 1024; sep = " " }')"
    if [ -n "$heap" ] && [ "$heap$anon" != 00 ]; then
        printf '%-40s     %5s MB written: heap %s, other anonymous %s, file data %s; and file code %s; peak resident %s\n' "" \
            "$(mb $((heap + anon + file)))" "$(mb "$heap")" "$(mb "$anon")" "$(mb "$file")" "$(mb "$code")" "$(mb "$peak")"
    fi
    printf '%-40s     %5s MB with no other process sharing its files\n' "" "$(mb "$unshared")"
}

# The game's rows on a screen, RUNS starts; with gTans running beside it when asked.
game_rows() {
    local screen=$1 beside=$2 rows=()
    for _ in $(seq "$runs"); do
        if [ "$beside" = 1 ]; then start_peer; fi
        start "$screen"
        rows+=("$(private "$pid")")
        stop
        if [ "$beside" = 1 ]; then stop_peer; fi
    done
    printf '%s\n' "${rows[@]}"
}

renderer=$(GAME_DATA_DIR=$(data_folder menu) "$game" --size "$size" --frames 1 2>&1 |
    sed -n 's/.* with the \(.*\) renderer.*/\1/p' | head -1)
echo "window $size, the $renderer renderer; median of $runs; each program on its own display"
if [ "$runs" -gt 0 ]; then
    echo "alone:"
    mapfile -t rows < <(game_rows menu 0)
    report "  game, main menu (new player)" "${rows[@]}"
    mapfile -t rows < <(game_rows level 0)
    report "  game, largest level (expert 21)" "${rows[@]}"
    rows=()
    for _ in $(seq "$runs"); do
        start_peer
        rows+=("$(private "$peer_pid")")
        stop_peer
    done
    report "  gTans, start screen" "${rows[@]}"
    peer_alone=$(printf '%s\n' "${rows[@]}" | awk '{ print $1 }' | median)
    peer_unshared=$(printf '%s\n' "${rows[@]}" | awk '{ print $8 }' | median)
    echo "beside gTans:"
    mapfile -t rows < <(game_rows menu 1)
    report "  game, main menu (new player)" "${rows[@]}"
    mapfile -t rows < <(game_rows level 1)
    report "  game, largest level (expert 21)" "${rows[@]}"
    rows=()
    for _ in $(seq "$runs"); do
        start_peer
        start menu
        rows+=("$(private "$peer_pid")")
        stop
        stop_peer
    done
    report "  gTans beside the game's menu" "${rows[@]}"
    echo "goal: the game's USS alone at most gTans's alone ($(mb "$peer_alone") MB; $(mb "$peer_unshared") MB with no file" \
        "shared); at most 60 libraries on the menu"
fi

if [ "$profile" = 1 ]; then
    command -v heaptrack >/dev/null || { echo "--profile needs heaptrack (apt-get install heaptrack)" >&2; exit 1; }
    # Killed where it stands, so that what heaptrack reports as leaked is what was alive.
    for screen in menu level; do
        rm -f "$work"/heap*.zst
        wrapper="heaptrack -o $work/heap"
        start "$screen"
        stop -KILL
        wrapper=
        echo
        echo "heap alive on the settled $screen (heaptrack; largest first):"
        heaptrack_print -f "$work"/heap*.zst --print-peaks 0 --print-allocators 0 --print-temporary 0 \
            --print-leaks 1 -n 15 -s 4 2>/dev/null | grep -vE '^\s+(at|in) ' | sed -n '/MEMORY LEAKS/,$p'
    done
fi
