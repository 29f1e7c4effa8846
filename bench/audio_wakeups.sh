#!/usr/bin/env bash
# How often the still main menu wakes the processor, thread by thread, with the sound switched on
# (the music plays) and off: the context switches (voluntary and not) of each of the program's
# threads over 10 s, read from /proc/PID/task/*/status once the menu has settled. Runs the release
# program under a virtual X server with each sound driver asked for (default: SDL's dummy driver,
# which plays in real time without a sound card; "pulseaudio": the running sound server, or where
# none answers a private one started for the run, with a null sink that does not rewind).
# Goals: 0 a second with the sound off, at most 25 with the music on. Also prints how many shared
# libraries the program has mapped by then.
# Measured on the 15-core build machine (load 10-25), `bench/audio_wakeups.sh dummy pulseaudio`:
# dummy 21.7/s with the music, 0.0 silent; pulseaudio 86-167/s with the music before (SDL's own
# output, the server asking every 20 ms or less), now 20.3/s on the game's own stream
# (100 ms requests; 51 libraries mapped, 31 with the dummy driver), 0.0 silent.
#   bench/audio_wakeups.sh [DRIVER...]      e.g. bench/audio_wakeups.sh dummy pulseaudio
#   GAME=path/to/game bench/audio_wakeups.sh   measures another build of the program
# Needs Xvfb and sqlite3 (apt-get install xvfb sqlite3); builds build-measure (BUILD_DIR overrides).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- dummy
seconds=${SECONDS_MEASURED:-10}
. bench/common.sh
if [ -z "${GAME:-}" ]; then
    build_release game
else
    game=$(realpath "$GAME")
fi
export GAME_ASSETS_DIR="$PWD/assets"
start_xvfb 1200x2000
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "${server:-}" ] && kill "$server" 2>/dev/null
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
server=
for driver in "$@"; do
    if [ "$driver" = pulseaudio ] && ! pactl info >/dev/null 2>&1; then
        mkdir -p "$work/pulse"
        HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" XDG_CONFIG_HOME="$work/pulse" pulseaudio -n \
            --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr --log-level=error \
            -L "module-null-sink norewinds=1" -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" &
        server=$!
        for _ in $(seq 100); do [ -S "$work/pulse/native" ] && break; sleep 0.05; done
        export PULSE_SERVER="unix:$work/pulse/native"
    fi
done

# Context switches of every thread: "tid name count" lines.
switches() {
    local task
    for task in /proc/"$1"/task/*; do
        [ -r "$task/status" ] || continue
        awk -v tid="${task##*/}" -v name="$(tr ' ' _ <"$task/comm" 2>/dev/null)" \
            '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print tid, name, n }' "$task/status"
    done
}

for driver in "$@"; do
    for sound in on off; do
        data="$work/data-$driver-$sound"
        mkdir -p "$data"
        # A player who has seen the guide and signed in today: nothing but the menu on the screen.
        sqlite3 "$data/prefs.sqlite" "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value);
            INSERT INTO prefs VALUES ('isGuided', 1), ('soundon', $([ $sound = on ] && echo 1 || echo 0)),
            ('lastSignedDate', '$(date +%Y%m%d)');"
        SDL_AUDIODRIVER=$driver GAME_DATA_DIR=$data "$game" --size 450x800 >"$work/log" 2>&1 &
        pid=$!
        sleep 6 # the loading scene, the menu's opening, and the sound's idle time after them
        switches "$pid" | sort >"$work/before"
        sleep "$seconds"
        switches "$pid" | sort >"$work/after"
        libraries=$(awk '$6 ~ /\.so/ { print $6 }' /proc/"$pid"/maps | sort -u | wc -l)
        grep -q "No audio device" "$work/log" && echo "($driver: no sound device)"
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        pid=
        # Threads that ended during the window count what they did before; new ones from zero.
        total=$(join -a 2 -e 0 -o 2.1,2.2,1.3,2.3 "$work/before" "$work/after" |
            awk -v s="$seconds" '{ d = $4 - $3; if (d > 0) printf "    %-16s %6.1f/s\n", $2, d / s >"/dev/stderr"; t += d }
                                 END { printf "%.1f", t / s }' 2>"$work/threads")
        printf '%-10s sound %-3s %6s wake-ups/s (goal %s), %s libraries mapped\n' "$driver" "$sound" "$total" \
            "$([ $sound = on ] && echo "at most 25" || echo 0)" "$libraries"
        cat "$work/threads"
    done
done
