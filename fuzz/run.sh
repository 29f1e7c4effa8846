#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan+UBSan, in build-fuzz unless FUZZ_BUILD says
# otherwise) and runs each for SECONDS (default 60), or for RUNS inputs when RUNS is set, starting
# from seeds made of real data: the shipped assets, the messages the desktop host sends, and files
# the game itself wrote (a store after some play, an analytics database). A finding stops that target and makes the script fail;
# its input is kept in the build folder (crash-*). Names after SECONDS pick targets; JOBS runs
# that many processes of each target at once (RUNS is shared between them).
#   fuzz/run.sh 30                      # every target, 30 s each
#   RUNS=10000000 fuzz/run.sh 0 levels  # ten million inputs of the level reader
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(levels scenes saved host analytics userdirs)
build=${FUZZ_BUILD:-build-fuzz}
cxx=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$cxx" ]; then
    echo "fuzz: clang++ is not installed" >&2
    exit 2
fi
cc=$(command -v clang || command -v clang-14)
if [ ! -f "$build/CMakeCache.txt" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    CC=$cc CXX=$cxx cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_FUZZ=ON \
        -DGAME_BUILD_TESTS=OFF -DGAME_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target "${targets[@]/#/fuzz_}" | grep -vE '^\[[0-9]+/[0-9]+\]' || true

# Seeds: small level files cut from the shipped ones (the first levels of each mode: the map
# blocks up to ---lv6--- and the pieces of the same levels), and every scene, template, sheet
# and material file.
seed_levels() {
    local out=$1 map tiles
    mkdir -p "$out"
    for pair in "levelsmap tiles" "hardlevelmap hardtiles"; do
        set -- $pair
        map=assets/LevelData/$1.txt
        tiles=assets/LevelData/$2.json
        {
            sed '/^---lv6---/q' "$map"
            printf '%%%%\n'
            sed -n '2,7p' "$tiles" | sed '$ s/,[[:space:]]*$//' | sed '1 s/^/[/; $ s/$/]/'
        } >"$out/$1"
    done
}
seed_scenes() {
    local out=$1
    mkdir -p "$out"
    find assets -name '*.json' ! -path 'assets/LevelData/*' | while read -r f; do
        cp "$f" "$out/$(echo "${f#assets/}" | tr '/' '_')"
    done
}
# A preference store's rows ("key=value" lines) after a short and a longer stretch of play, as the
# target itself writes them from a game on a fresh store.
seed_saved() {
    GAME_ASSETS_DIR="$PWD/assets" FUZZ_MAKE_SEED="$1" "$build/fuzz/fuzz_saved" >/dev/null 2>&1
}
# The host's messages: each answer the desktop host sends, its device texts, and a short script
# that opens a level and sends messages there (one to a screen's root, which must be refused).
seed_host() {
    local out=$1 method
    mkdir -p "$out"
    for method in $(grep -o 'answer("[A-Za-z_]*"' src/app/DesktopHost.cpp | sed 's/answer("//; s/"$//' | sort -u); do
        printf 'Nativebridge\t%s\t\n' "$method" >"$out/$method"
    done
    printf 'Nativebridge\tinitUA\tMozilla/5.0 (X11; Linux x86_64)\nNativebridge\tinitDevice\tDesktop\n' >"$out/device"
    printf 'tap 0.5 0.62\nstep 30\nNativebridge\tCallback_RewardAd\t\nCanvas\tshowGameWinView\t\nstep 10\n' >"$out/play"
}
# An analytics database written by the desktop host's own sink.
seed_analytics() {
    mkdir -p "$1"
    FUZZ_MAKE_SEED="$1/analytics.db" "$build/fuzz/fuzz_analytics" >/dev/null 2>&1
}
# The user-dirs file as xdg-user-dirs-update writes it, and one with absolute paths.
seed_userdirs() {
    local out=$1
    mkdir -p "$out"
    cat >"$out/user-dirs.dirs" <<'DIRS'
# This file is written by xdg-user-dirs-update
# If you want to change or add directories, just edit the line you're
# interested in. All local changes will be retained on the next run.
# Format is XDG_xxx_DIR="$HOME/yyy", where yyy is a shell-escaped
# homedir-relative path, or XDG_xxx_DIR="/yyy", where /yyy is an
# absolute path. No other format is supported.
#
XDG_DESKTOP_DIR="$HOME/Desktop"
XDG_DOWNLOAD_DIR="$HOME/Downloads"
XDG_TEMPLATES_DIR="$HOME/Templates"
XDG_PUBLICSHARE_DIR="$HOME/Public"
XDG_DOCUMENTS_DIR="$HOME/Documents"
XDG_MUSIC_DIR="$HOME/Music"
XDG_PICTURES_DIR="$HOME/Pictures"
XDG_VIDEOS_DIR="$HOME/Videos"
DIRS
    printf 'XDG_PICTURES_DIR="/media/photos/Bilder"\nXDG_MUSIC_DIR="/media/music"\n' >"$out/absolute"
}

status=0
jobs=${JOBS:-1}
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    seeds="$build/seeds/$t"
    rm -rf "$seeds"
    "seed_$t" "$seeds"
    mkdir -p "$corpus"
    limit=(-max_total_time="$seconds")
    [ -n "${RUNS:-}" ] && limit=(-runs=$(((RUNS + jobs - 1) / jobs)))
    max_len=4096
    [ "$t" = scenes ] && max_len=16384
    [ "$t" = analytics ] && max_len=65536
    rm -f "$build"/fuzz-"$t"-*.log
    pids=()
    for j in $(seq 1 "$jobs"); do
        GAME_ASSETS_DIR="$PWD/assets" "$build/fuzz/fuzz_$t" "${limit[@]}" -seed="$j" -max_len=$max_len \
            -print_final_stats=1 -artifact_prefix="$build/" "$corpus" "$seeds" >"$build/fuzz-$t-$j.log" 2>&1 &
        pids+=($!)
    done
    failed=0
    for p in "${pids[@]}"; do
        wait "$p" || failed=1
    done
    runs=$(cat "$build"/fuzz-"$t"-*.log | sed -n 's/^stat::number_of_executed_units: *//p' |
        awk '{ n += $1 } END { print n + 0 }')
    rate=$(cat "$build"/fuzz-"$t"-*.log | sed -n 's/^stat::average_exec_per_sec: *//p' |
        awk '{ n += $1 } END { print n + 0 }')
    if [ "$failed" -eq 0 ]; then
        echo "fuzz_$t: $runs runs in $jobs process(es) ($rate a second), no finding"
    else
        echo "fuzz_$t: FINDING, see $build/fuzz-$t-*.log" >&2
        grep -hE "ERROR|runtime error|SUMMARY|Test unit written" "$build"/fuzz-"$t"-*.log | head -5 >&2
        status=1
    fi
done
exit $status
