#!/usr/bin/env bash
# Builds the SDL2 and SDL2_image the desktop program links, once, into a cache folder shared by
# every build folder and checkout on the machine, and prints that folder (the prefix: lib/,
# include/). Quiet when it is already built; progress goes to standard error.
#
# Why our own: Debian's libSDL2 links every subsystem it may load (PulseAudio with its sound-file
# codecs, Wayland, KMSDRM, D-Bus, systemd...), about fifty libraries mapped and relocated at every
# start although the game only ever uses X11, one audio output and the software or OpenGL
# renderer; its SDL2_image brings JPEG, TIFF and WebP for a game that reads PNG and SVG. The same
# versions from Debian's own source, built the same way (the compiler flags dpkg gives, with
# Wayland, KMSDRM, PulseAudio, PipeWire, ALSA and libsamplerate loaded only when SDL picks them;
# Xlib, which every desktop start uses, linked, which starts sooner than loading it), draw and
# sound exactly as Debian's do; D-Bus, IBus and fcitx (the text-input methods and the screen
# saver's D-Bus call, which the game does not use) are left out, so that a start no longer asks
# for a session bus. SDL2_image keeps its built-in readers and the SVG rasteriser and takes PNG
# from libpng, as Debian's does. Debian's SDL2_ttf binds to this libSDL2 by its soname.
#
# The sources are Debian's upstream tarballs, checked against pinned SHA-256 sums before anything
# is unpacked: a failed download or a wrong sum stops here with a message, never a fallback.
#   tools/sdl/build.sh            builds when missing, prints the prefix
#   GAME_DEPS_CACHE=/dir tools/sdl/build.sh    another cache folder
set -euo pipefail

sdl_version=2.26.5
sdl_tarball=libsdl2_${sdl_version}+dfsg.orig.tar.gz
sdl_url=http://deb.debian.org/debian/pool/main/libs/libsdl2/$sdl_tarball
sdl_sha256=b3f2c822151804125d08db94c65852f711c2e5df2145a59da120748dc32eb9c3
image_version=2.6.3
image_tarball=libsdl2-image_${image_version}+dfsg.orig.tar.gz
image_url=http://deb.debian.org/debian/pool/main/libs/libsdl2-image/$image_tarball
image_sha256=6ab05c624f6c7a5d2701e36d6b16079be8c6445fca29f6f0a85eb8e746b4b3d6

say() { echo "tools/sdl/build.sh: $*" >&2; }
fail() {
    say "$*"
    exit 1
}

script=$(realpath "${BASH_SOURCE[0]}")
cache=${GAME_DEPS_CACHE:-${XDG_CACHE_HOME:-${HOME:?HOME is not set}/.cache}/tile-puzzle/deps}
# A change to this script (versions, options) builds into a new folder; old ones stay usable by
# build folders configured before it until they are configured again.
key=$(sha256sum "$script" | cut -c1-12)
prefix=$cache/sdl-$sdl_version-image-$image_version-$key
if [ -f "$prefix/.built" ]; then
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache" || fail "cannot make the cache folder $cache"
# One build at a time: several build folders may be configured at once.
exec 9>"$cache/.lock"
flock 9
if [ -f "$prefix/.built" ]; then
    echo "$prefix"
    exit 0
fi

command -v curl >/dev/null || fail "needs curl (tools/deps.sh installs it)"
downloads=$cache/downloads
mkdir -p "$downloads"
# fetch URL FILE SHA256: the file in the downloads folder, downloaded when missing or wrong.
fetch() {
    local url=$1 file=$downloads/$2 sum=$3
    if [ -f "$file" ] && echo "$sum  $file" | sha256sum --check --status; then
        return
    fi
    say "downloading $url"
    rm -f "$file.part"
    curl --fail --silent --show-error --location --retry 3 --output "$file.part" "$url" ||
        fail "the download of $url failed"
    echo "$sum  $file.part" | sha256sum --check --status ||
        fail "$url does not have the expected SHA-256 $sum (got $(sha256sum "$file.part" | cut -d' ' -f1)); not built"
    mv "$file.part" "$file"
}
fetch "$sdl_url" "$sdl_tarball" "$sdl_sha256"
fetch "$image_url" "$image_tarball" "$image_sha256"

work=$(mktemp -d "$cache/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Built in place, marked built only at the end: what an interrupted build left is built again.
rm -rf "$prefix"
jobs=$(nproc)
log=$work/log
# run STEP COMMAND...: the command's output goes to the log, shown when it fails.
run() {
    local step=$1
    shift
    if ! "$@" >>"$log" 2>&1; then
        tail -n 40 "$log" >&2
        fail "$step failed"
    fi
}

# The flags Debian builds its packages with (optimisation, hardening), so the code is the same;
# without immediate binding, which makes a start resolve every symbol of the library up front.
export CFLAGS CPPFLAGS LDFLAGS
CFLAGS=$(dpkg-buildflags --get CFLAGS)
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)

say "building SDL2 $sdl_version into $prefix (once; a few minutes)"
tar -xzf "$downloads/$sdl_tarball" -C "$work"
mkdir "$work/sdl-build"
cd "$work/sdl-build"
run "SDL2's configure" "$work/SDL2-$sdl_version/configure" --prefix="$prefix" --disable-static \
    --disable-rpath \
    --enable-video-x11 --disable-x11-shared \
    --enable-video-wayland --enable-wayland-shared --enable-libdecor --enable-libdecor-shared \
    --enable-video-kmsdrm --enable-kmsdrm-shared \
    --enable-video-opengl --enable-video-opengles --enable-video-opengles2 --enable-video-vulkan \
    --disable-video-opengles1 --disable-video-directfb --disable-video-rpi --disable-video-vivante \
    --enable-pulseaudio --enable-pulseaudio-shared --enable-alsa --enable-alsa-shared \
    --enable-pipewire --enable-pipewire-shared --enable-sndio --enable-sndio-shared \
    --enable-libsamplerate --enable-libsamplerate-shared \
    --disable-jack --disable-esd --disable-arts --disable-nas --disable-fusionsound \
    --disable-dbus --disable-ibus --disable-fcitx \
    --enable-libudev --enable-hidapi --enable-hidapi-joystick \
    ac_cv_header_libunwind_h=no
run "SDL2's build" make -j"$jobs"
run "SDL2's install" make install

say "building SDL2_image $image_version"
tar -xzf "$downloads/$image_tarball" -C "$work"
mkdir "$work/image-build"
cd "$work/image-build"
# Debian's source of SDL2_image has no configure script (Debian regenerates it); its CMake build
# compiles the same readers.
run "SDL2_image's configure" cmake -S "$work/SDL2_image-$image_version" -B . -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF
run "SDL2_image's build" make -j"$jobs"
run "SDL2_image's install" make install

# What each library links: the C library and Xlib for SDL2 (everything else is loaded when SDL
# picks it), SDL2 and libpng for SDL2_image. A configure that linked a subsystem after all stops
# here.
# needs LIBRARY ALLOWED...: fails when the library needs another.
needs() {
    local lib=$prefix/lib/$1 needed
    shift
    [ -f "$lib" ] || fail "$lib was not built"
    for needed in $(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        [[ " $* " == *" $needed "* ]] || fail "$lib links $needed, which it should load only when used"
    done
}
needs libSDL2-2.0.so.0 libc.so.6 libm.so.6 \
    libX11.so.6 libXext.so.6 libXcursor.so.1 libXi.so.6 libXfixes.so.3 libXrandr.so.2 libXss.so.1
needs libSDL2_image-2.0.so.0 libSDL2-2.0.so.0 libpng16.so.16 libc.so.6 libm.so.6
strip --strip-debug "$prefix"/lib/libSDL2-2.0.so.0 "$prefix"/lib/libSDL2_image-2.0.so.0
touch "$prefix/.built"
say "built $prefix"
echo "$prefix"
