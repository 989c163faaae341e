#!/usr/bin/env bash
# Builds the game for 64-bit Windows: doreruda.exe, one static GUI program with its icon, version
# record and manifest, in build-windows/, with CPack the zip to hand a Windows player, and with NSIS
# its installer; all signed when the environment names a certificate (dist/windows/sign.sh).
#
#   scripts/windows.sh [--qt-only]
#
# Qt for Windows is built once from Debian's own source of the Qt the Linux build uses (apt-get source
# qt6-base, through a deb-src entry added when there is none), cross-compiled with Debian's MinGW-w64,
# static, with only what the game needs. It is kept outside the work tree, in
# ${QUIB_WINDOWS_CACHE:-~/.cache/quib/windows}/qt-<version>-<key>, where <key> is a hash of the
# configuration (Qt's source version, configure options, compiler, tool chain file): a second run finds
# it and takes seconds; a change to any of them builds another. A lock for each key lets several work
# trees (or CI jobs) share the cache: one builds a configuration, the others wait for it.
# --qt-only stops once Qt is there (the build-cost measurement uses it).
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD

scripts/deps.sh windows

# --- Debian's source of Qt ---------------------------------------------------------------------------
# qt_package_version, qt_version and ensure_deb_src: the source package of the installed qt6-base-dev.
source scripts/qt-source.sh

# --- Qt's configuration --------------------------------------------------------------------------------
# Core, Gui and Widgets, static, Release. Left out: every module and plug-in the game does not use
# (network, SQL, XML, D-Bus, OpenGL, Vulkan, printing, the test library, image formats besides PNG:
# the game carries its pictures as pixels; XPM stays, as drag and drop needs it), the styles besides
# Fusion, the one the game uses, the Direct2D platform plug-in beside the ordinary one and the
# DirectWrite font database (with Direct2D off, Qt 6.4 leaves that one declared but not built), and
# the tablet events, whose library Debian's +dfsg source does not ship. Text is drawn by Qt's bundled
# FreeType, the engine the Linux build draws with, so that lines wrap and boxes measure as there (the
# program asks the Windows platform for its FreeType font engine itself, as GDI is the default).
# Text shaping and accessibility stay as on Linux.
qt_options=(
    -release -static -nomake examples -nomake tests
    -no-opengl -no-feature-vulkan -no-dbus -no-icu -no-feature-tabletevent
    -no-feature-network -no-feature-sql -no-feature-xml -no-feature-testlib -no-feature-printsupport
    -no-feature-concurrent -no-feature-imageformat_bmp -no-feature-imageformat_ppm
    -no-feature-imageformat_xbm -no-gif -no-libjpeg -no-ico -no-feature-style-windowsvista
    -no-feature-direct2d -no-feature-directwrite3
    -qt-zlib -qt-libpng -qt-pcre -qt-harfbuzz -qt-freetype
)
toolchain=$source/cmake/mingw-w64.cmake
cache=${QUIB_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quib/windows}

build_qt() {
    local work=$cache/work-$key
    echo "Building Qt $qt_version for Windows into $qt (once; later runs use it)"
    ensure_deb_src
    rm -rf "$work" "$qt"
    mkdir -p "$work/source" "$work/build"
    # The tool chain file travels with the cache: Qt's installed configuration refers to it.
    mkdir -p "$qt/share/quib"
    cp "$toolchain" "$qt/share/quib/mingw-w64.cmake"
    (cd "$work/source" && apt-get source -qq --download-only "qt6-base=$qt_package_version" &&
        dpkg-source --no-check -x ./*.dsc qtbase >/dev/null)
    (cd "$work/build" &&
        "$work/source/qtbase/configure" -prefix "$qt" "${qt_options[@]}" -qt-host-path /usr -- \
            -DCMAKE_TOOLCHAIN_FILE="$qt/share/quib/mingw-w64.cmake" \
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
compiler=$(x86_64-w64-mingw32-g++-posix --version | head -n1)
key=$( { echo "$qt_package_version"; printf '%s\n' "${qt_options[@]}"; echo "$compiler"; cat "$toolchain";
         declare -f build_qt; } | sha256sum | cut -c1-12)
qt=$cache/qt-$qt_version-$key
mkdir -p "$cache"

qt_build_once Windows

[[ ${1:-} == --qt-only ]] && exit 0

# --- The game ----------------------------------------------------------------------------------------
export QUIB_WINDOWS_QT=$qt
build_with_qt windows
# Signed before it is packed, when QUIB_SIGN_CERT and QUIB_SIGN_KEY name a certificate and its key
# (dist/windows/sign.sh); the installer target signs the installer and its uninstaller the same way.
dist/windows/sign.sh build-windows/doreruda.exe
(cd build-windows && cpack -G ZIP >/dev/null)
cmake --build --preset windows --target installer >/dev/null
if [[ -z ${QUIB_SIGN_CERT:-} ]]; then
    echo "Not signed: QUIB_SIGN_CERT and QUIB_SIGN_KEY name no certificate (README.md, \"Signing\")"
fi
echo "Built build-windows/doreruda.exe, build-windows/doreruda-*-win64.zip and build-windows/doreruda-*-win64-setup.exe"
