#!/usr/bin/env bash
# CPU time of a cold test build: configures a fresh folder the way ./test.sh does (sanitizers,
# warnings as errors), builds everything with ccache out of the way and prints the CPU seconds
# (user + system, the compiler and linker processes included) and the wall time.
#   bench/build_cpu.sh [--release] [-j N]
# --release measures the ./play.sh build instead. BUILD_DIR names the folder (default: a fresh
# temporary one, removed afterwards).
# Figures on the 15-core build machine, `bench/build_cpu.sh -j 6`: 2302 CPU-s before the fixtures
# moved into .cpp files, src/app became one library and the benchmarks left the sanitizer build;
# 881 CPU-s right after; 1032 CPU-s (175 s wall) on 25 December 2026 with the day's new tests.
set -euo pipefail
cd "$(dirname "$0")/.."
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_SANITIZE=ON -DGAME_WERROR=ON)
jobs=6
while [ $# -gt 0 ]; do
    case "$1" in
    --release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
    -j) jobs=$2; shift ;;
    *) echo "usage: bench/build_cpu.sh [--release] [-j N]" >&2; exit 2 ;;
    esac
    shift
done
tools/deps.sh --test >/dev/null
build=${BUILD_DIR:-$(mktemp -d /tmp/build-cpu.XXXXXX)}
[ -n "${BUILD_DIR:-}" ] || trap 'rm -rf "$build"' EXIT
rm -rf "$build"
export CCACHE_DISABLE=1
cmake -S . -B "$build" -G Ninja "${flags[@]}" >/dev/null
report=$(mktemp)
/usr/bin/time -f '%U %S %e' -o "$report" cmake --build "$build" -j "$jobs" >"$build.log" 2>&1 || {
    tail -n 30 "$build.log" >&2
    exit 1
}
read -r user sys wall <"$report"
rm -f "$report" "$build.log"
awk -v u="$user" -v s="$sys" -v w="$wall" -v j="$jobs" \
    'BEGIN { printf "cold build: %.0f CPU-seconds (user %.0f, system %.0f), %.0f s wall with -j %d\n", u + s, u, s, w, j }'
