# common.sh: what the whole-process benches share, sourced from them: a Release build without
# sanitizers in build-measure (BUILD_DIR overrides), and a virtual X server with its own display.
#   build_release TARGET...   configures once, builds the targets; sets $build and $game
#   start_xvfb WxH            starts Xvfb, exports DISPLAY; sets $xvfb (its process)

build_release() {
    build=${BUILD_DIR:-build-measure}
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
    fi
    cmake --build "$build" --target "$@" >/dev/null
    game="$PWD/$build/src/app/game"
}

start_xvfb() {
    local fifo display
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    xvfb=$!
    read -r display <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$display"
}
