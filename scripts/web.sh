#!/usr/bin/env bash
# Builds the game for a web browser: in build-web/, the page (index.html), doreruda.js and
# doreruda.wasm with their gzip and brotli copies beside them, and doreruda-<version>-web.zip, that
# folder as any static web host takes it.
#
#   scripts/web.sh [--qt-only]
#
# Qt for WebAssembly is built once from Debian's own source of the Qt the Linux build uses (apt-get
# source qt6-base, as scripts/windows.sh does) with Debian's Emscripten, static and single-threaded,
# Core, Gui and Widgets only. It is kept outside the work tree, in
# ${QUIB_WEB_CACHE:-~/.cache/quib/web}/qt-<version>-<key>, where <key> is a hash of the configuration
# (Qt's source version, configure options, Emscripten's and Node's versions, this recipe): a second run
# finds it and takes seconds. A lock lets several work trees (or CI jobs) share the cache.
# --qt-only stops once Qt is there (the build-cost measurement uses it).
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD

scripts/deps.sh web

source scripts/qt-source.sh
cache=${QUIB_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quib/web}
mkdir -p "$cache"

# --- Debian's Emscripten where Qt looks for it ---------------------------------------------------------
# Qt expects Emscripten's own SDK layout: $EMSDK/.emscripten naming the root, and emcc and the CMake
# tool chain file under $EMSDK/upstream/emscripten. A folder of links to Debian's package gives it
# that; nothing in it is built or fetched (Debian's Emscripten cache is prebuilt and frozen). emcc's
# JavaScript tools import acorn, which Debian keeps in /usr/share/nodejs.
emsdk=$cache/emsdk
if [[ ! -x $emsdk/upstream/emscripten/emcc ]]; then
    rm -rf "$emsdk"
    mkdir -p "$emsdk/upstream/emscripten"
    ln -s /usr/share/emscripten/* "$emsdk/upstream/emscripten/"
    for tool in emcc em++ emar emranlib em-config; do
        ln -sf "/usr/bin/$tool" "$emsdk/upstream/emscripten/$tool"
    done
    echo "EMSCRIPTEN_ROOT = emsdk_path + '/upstream/emscripten'" >"$emsdk/.emscripten"
fi
export EMSDK=$emsdk EMSCRIPTEN=/usr/share/emscripten
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# --- Qt's configuration --------------------------------------------------------------------------------
# Static (the only kind for WebAssembly), Release, without threads (a page needs no special headers
# then and works on any web host). Left out: every module the game does not use (network, SQL, XML,
# the test library, printing), image formats besides PNG, and ICU. OpenGL ES stays: Qt's browser
# plug-in draws its windows with WebGL.
qt_options=(
    -platform wasm-emscripten -release -static -nomake examples -nomake tests
    -no-feature-thread -no-dbus -no-icu -no-fontconfig
    -no-feature-network -no-feature-sql -no-feature-xml -no-feature-testlib -no-feature-printsupport
    -no-feature-concurrent -no-feature-imageformat_bmp -no-feature-imageformat_ppm
    -no-feature-imageformat_xbm -no-gif -no-libjpeg -no-ico
    -qt-zlib -qt-libpng -qt-pcre -qt-harfbuzz -qt-freetype
)

build_qt() {
    local work=$cache/work-$key
    echo "Building Qt $qt_version for WebAssembly into $qt (once; later runs use it)"
    rm -rf "$work" "$qt"
    mkdir -p "$work/source" "$work/build"
    qt_source_unpack "$work/source"
    (cd "$work/build" &&
        "$work/source/qtbase/configure" -prefix "$qt" "${qt_options[@]}" -qt-host-path /usr -- \
            -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$work/configure.log" 2>&1 ||
        { tail -n 40 "$work/configure.log" >&2; exit 1; })
    cmake --build "$work/build" --parallel "${QUIB_JOBS:-$(nproc)}" >"$work/build.log" 2>&1 ||
        { tail -n 40 "$work/build.log" >&2; exit 1; }
    cmake --install "$work/build" >/dev/null
    # Qt's licence texts and Debian's account of its files' licences, for the game's zip.
    mkdir -p "$qt/licenses/qtbase"
    cp "$work/source/qtbase/LICENSES/"*.txt "$work/source/qtbase/debian/copyright" "$qt/licenses/qtbase/"
    rm -rf "$work"
    touch "$qt/.complete"
}

# The cache key: everything the Qt built depends on, this recipe included.
key=$( { echo "$qt_package_version"; printf '%s\n' "${qt_options[@]}"; emcc --version | head -n1;
         node --version; declare -f build_qt; } | sha256sum | cut -c1-12)
qt=$cache/qt-$qt_version-$key

qt_build_once WebAssembly

[[ ${1:-} == --qt-only ]] && exit 0

# --- The game ----------------------------------------------------------------------------------------
export QUIB_WEB_QT=$qt
build_with_qt web
echo "Built build-web/ and build-web/doreruda-*-web.zip"
