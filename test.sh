#!/usr/bin/env bash
# Sets up what is missing, builds everything with the sanitizers and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh --test
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f build-test/CMakeCache.txt ]; then
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_SANITIZE=ON \
        -DGAME_WERROR=ON "${launcher[@]}" >/dev/null
fi
set +e
cmake --build build-test 2>&1 | grep -vE '^\[[0-9]+/[0-9]+\]'
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 0 ] || exit "$status"
(cd build-test && ctest --output-on-failure -j "$(nproc)" "$@")
# A whole run (no ctest arguments) also gives each fuzz target of the readers half a minute, when
# clang is installed (tools/deps.sh --test installs it).
if [ $# -eq 0 ] && { command -v clang++ || command -v clang++-14; } >/dev/null; then
    fuzz/run.sh 30
fi
