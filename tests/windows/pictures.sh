#!/usr/bin/env bash
# The Windows build converts the pictures on the building machine, with a converter built for it, and
# gets the same data as this build.
#
#   pictures.sh WINDOWS_BUILD_DIR NATIVE_PICTURES_CPP
set -euo pipefail

build=$1 native=$2
converter=$build/assets/host-pictures/quib-pictures
[[ -x $converter ]] || { echo "FAIL: no converter for the building machine in $build" >&2; exit 1; }
# An executable for this machine, not a Windows program run through an emulator.
[[ $(head -c 4 "$converter" | od -An -c | tr -d ' ') == '177ELF' ]] ||
    { echo "FAIL: $converter is not a program of this machine: $(file -b "$converter")" >&2; exit 1; }
found=$(find "$build" -iname 'quib-pictures*.exe')
[[ -z $found ]] || { echo "FAIL: a converter was built for Windows: $found" >&2; exit 1; }
cmp "$native" "$build/assets/pictures.cpp" ||
    { echo "FAIL: the Windows build's pictures differ from this build's" >&2; exit 1; }
echo "PASS: the pictures were converted on the building machine, the same as in this build"
