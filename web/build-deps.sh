#!/usr/bin/env bash
# Builds the C libraries the browser build links (SDL2, FreeType, HarfBuzz,
# SDL2_ttf, SDL2_image, SDL2_mixer, utf8proc) for WebAssembly from Debian's source packages, at
# the versions the desktop build uses. The sources come through a private
# apt configuration (deb-src lists of its own; nothing in /etc changes) and
# the result is kept outside the clone, keyed by the versions and flags, so
# later builds find it ready. Prints the install prefix on its last line.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cache=${LUDO_WEB_CACHE:-$HOME/.cache/ludo-web}
jobs=${JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# Source package = version, read off the desktop's -dev packages.
pkgs=(libsdl2-dev libfreetype-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libharfbuzz-dev libutf8proc-dev)
srcs=()
for p in "${pkgs[@]}"; do
  v=$(dpkg-query -W -f='${source:Package}=${source:Version}' "$p" 2>/dev/null) || {
    echo "build-deps: $p is not installed (run scripts/deps.sh)" >&2; exit 1; }
  srcs+=("$v")
done
cflags="-O2 -msimd128 -msse2"
key=$( (printf '%s\n' "${srcs[@]}"; echo "$cflags"; emcc --version | head -1; cat "$0") | sha256sum | cut -c1-16)
prefix=$cache/deps-$key
if [ -f "$prefix/.done" ]; then echo "$prefix"; exit 0; fi

apt=$cache/apt
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/etc" "$apt/src"
cat > "$apt/etc/sources.list" <<E2
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
E2
aptopts=(-o Dir::Etc::SourceList="$apt/etc/sources.list" -o Dir::Etc::SourceParts=/nonexistent
         -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User="$(id -un)")
need=()
for s in "${srcs[@]}"; do
  name=${s%%=*}; ver=${s#*=}; ver=${ver#*:}
  ls "$apt/src/${name}_${ver}.dsc" >/dev/null 2>&1 || need+=("$s")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "build-deps: fetching Debian sources: ${need[*]}" >&2
  apt-get "${aptopts[@]}" update -qq >&2 || { echo "build-deps: apt-get update failed (no network to Debian?)" >&2; exit 1; }
  (cd "$apt/src" && apt-get "${aptopts[@]}" source -qq --download-only "${need[@]}" >&2) ||
    { echo "build-deps: could not fetch the Debian sources ${need[*]}" >&2; exit 1; }
fi

work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
srcdir() {  # unpacks a source package (Debian's patches applied) and prints its folder
  local name=${1%%=*} ver=${1#*=}; ver=${ver#*:}
  (cd "$work" && dpkg-source -q -x "$apt/src/${name}_${ver}.dsc" "$name" >/dev/null 2>&1)
  echo "$work/$name"
}
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags")
pids=()
waitall() {  # waits for the builds started since the last call; fails if any failed
  local ok=0
  for p in "${pids[@]}"; do wait "$p" || ok=1; done
  pids=()
  return $ok
}
build() {  # build NAME SRC cmake-args...
  local name=$1 src=$2; shift 2
  echo "build-deps: building $name" >&2
  emcmake cmake -S "$src" -B "$work/build-$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { echo "build-deps: $name failed, see $work/$name.log" >&2; tail -30 "$work/$name.log" >&2; exit 1; }
}

sdl=$(srcdir "${srcs[0]}"); ft=$(srcdir "${srcs[1]}"); ttf=$(srcdir "${srcs[2]}")
img=$(srcdir "${srcs[3]}"); mix=$(srcdir "${srcs[4]}"); hb=$(srcdir "${srcs[5]}"); u8=$(srcdir "${srcs[6]}")
# SDL2 and FreeType need nothing of each other: side by side.
build utf8proc "$u8" -DUTF8PROC_INSTALL=ON -DUTF8PROC_ENABLE_TESTING=OFF & pids+=($!)
build sdl2 "$sdl" -DSDL_THREADS=OFF -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF & pids+=($!)
build freetype "$ft" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON & pids+=($!)
waitall || exit 1
sdlcfg=(-DSDL2_DIR="$prefix/lib/cmake/SDL2")
ftcfg=(-DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2")
# Text is shaped by HarfBuzz, as the desktop's SDL2_ttf does (kerning and
# all): the same fonts then give the same pixels in both builds.
build harfbuzz "$hb" "${ftcfg[@]}" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
  -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF & pids+=($!)
build sdl2_image "$img" "${sdlcfg[@]}" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF \
  -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_JPG_SAVE=OFF & pids+=($!)
build sdl2_mixer "$mix" "${sdlcfg[@]}" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON & pids+=($!)
waitall || exit 1
build sdl2_ttf "$ttf" "${sdlcfg[@]}" "${ftcfg[@]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF \
  -Dharfbuzz_LIBRARY="$prefix/lib/libharfbuzz.a" -Dharfbuzz_INCLUDE_PATH="$prefix/include/harfbuzz"
rm -rf "$work"
touch "$prefix/.done"
echo "$prefix"
