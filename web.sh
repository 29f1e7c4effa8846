#!/usr/bin/env bash
# Sets up what is missing, builds the browser version into build-web/ and serves it on 127.0.0.1.
#   ./web.sh               build, then serve on http://127.0.0.1:8615/ (Ctrl-C stops)
#   ./web.sh --port N      another port
#   ./web.sh --build-only  build build-web/site and stop
set -euo pipefail
cd "$(dirname "$0")"
port=8615
serve=1
while [ $# -gt 0 ]; do
    case "$1" in
    --port) port="$2"; shift 2 ;;
    --port=*) port="${1#--port=}"; shift ;;
    --build-only) serve=0; shift ;;
    *) echo "web.sh: unknown argument $1 (--port N, --build-only)" >&2; exit 2 ;;
    esac
done
tools/deps.sh --web
# Debian's emscripten finds its JavaScript parser among Debian's node packages.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f build-web/CMakeCache.txt ]; then
    emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
fi
set +e
cmake --build build-web --target site 2>&1 | grep -vE '^\[[0-9]+/[0-9]+\]'
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 0 ] || exit "$status"
[ "$serve" -eq 1 ] || exit 0
exec python3 tools/web/serve.py build-web/site "$port"
