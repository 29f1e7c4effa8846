#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, only those that are missing.
# Quiet when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    # SDL2 and SDL2_image are built from Debian's source by tools/sdl/build.sh (downloaded with
    # curl): libsdl2-dev brings the headers of every subsystem SDL loads, libpipewire-0.3-dev
    # the one it lacks, libpng-dev the PNG reader. SDL2_ttf is Debian's.
    libsdl2-dev libpipewire-0.3-dev libpng-dev libsdl2-ttf-dev curl
    libglm-dev nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev zlib1g-dev
    fonts-quicksand
)
web=(emscripten python3)
if [ "${1:-}" = "--test" ]; then
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev libtweeny-dev xvfb xauth openssl)
    # Another program's view of the window (its icon): xdotool finds it, xprop reads it.
    packages+=(xdotool x11-utils)
    # A private sound server with a null sink, for the tests of the PulseAudio output.
    packages+=(pulseaudio)
    # clang with its libFuzzer runtime, for the fuzz targets of fuzz/.
    packages+=(clang libclang-rt-dev)
    # The browser build and the browser it is tested in.
    packages+=("${web[@]}" chromium)
fi
if [ "${1:-}" = "--web" ]; then
    packages=(cmake ninja-build ccache libglm-dev nlohmann-json3-dev "${web[@]}")
fi
# node and npm may come from elsewhere than Debian: only missing commands are installed.
if [ "${1:-}" = "--test" ] || [ "${1:-}" = "--web" ]; then
    command -v node >/dev/null || packages+=(nodejs)
    command -v npm >/dev/null || [ "${1:-}" = "--web" ] || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq >/dev/null
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The desktop builds' SDL2 and SDL2_image, once per machine (quiet when already built).
if [ "${1:-}" != "--web" ]; then
    "$(dirname "$0")/sdl/build.sh" >/dev/null
fi
