#!/usr/bin/env bash
# Installs the Debian packages the game needs to build and run ("play"), to be made into a Debian
# package ("package"), to be tested ("test"), to be measured ("bench"), or to be built for Windows
# ("windows": scripts/windows.sh, which builds Qt for Windows from Debian's source of it), to be
# built for and played in a web browser ("web": scripts/web.sh, which builds Qt for WebAssembly from
# the same source with Debian's Emscripten; Chromium, Python's WebSocket client and Pillow test it),
# or to draw the pictures again ("art": tools/art). The build
# makes the game's font from DejaVu Sans (fonts-dejavu-core) with fontTools (python3-fonttools).
# As root it installs what is missing; otherwise it names the one command to run and changes nothing.
set -euo pipefail

play=(cmake g++ make qt6-base-dev libgl-dev libfontconfig-dev fonts-dejavu-core python3-fonttools)
package=("${play[@]}" build-essential dpkg-dev debhelper file)
test=("${package[@]}" autopkgtest xvfb xauth openbox weston xwayland qt6-wayland binutils-mingw-w64-x86-64
    fonts-liberation2 desktop-file-utils appstream appstream-compose valgrind clang-format git lintian
    dbus-daemon dbus-bin at-spi2-core python3-pyatspi orca speech-dispatcher speech-dispatcher-espeak-ng
    wine wine64 icoutils python3-pefile python3-xlib osslsigncode openssl chromium python3-websocket
    python3-pil)
windows=("${play[@]}" ninja-build perl g++-mingw-w64-x86-64-posix dpkg-dev xz-utils nsis osslsigncode)
web=("${play[@]}" ninja-build perl dpkg-dev xz-utils emscripten brotli zip chromium python3-websocket python3-pil)
art=("${play[@]}" libgif-dev)
bench=("${play[@]}" xvfb xauth libx11-dev libxtst-dev libxdamage-dev valgrind strace linux-perf dbus-daemon dbus-bin at-spi2-core)

case "${1:-play}" in
play) wanted=("${play[@]}") ;;
package) wanted=("${package[@]}") ;;
test) wanted=("${test[@]}") ;;
bench) wanted=("${bench[@]}") ;;
windows) wanted=("${windows[@]}") ;;
art) wanted=("${art[@]}") ;;
web) wanted=("${web[@]}") ;;
*) echo "usage: $0 [play|package|test|bench|windows|web|art]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
    echo "These Debian packages are missing. Install them, then run this again:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
echo "Installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
