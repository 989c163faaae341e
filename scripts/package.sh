#!/usr/bin/env bash
# Builds the game's Debian package as Debian builds its packages: with the compiler and linker flags
# dpkg-buildflags gives (hardening included, every feature on), in a build folder of its own
# (build-package/ in the source tree, or the one named), and makes the package there with CPack.
#
#   scripts/package.sh [BUILD_DIR]      ->  BUILD_DIR/doreruda_<version>-<revision>_<arch>.deb
#
# QUIB_PACKAGE_JOBS, if set, is the number of compiler jobs (else one per processor).
#
# The package is reproducible: built again from the same sources, in any folder, at any time, it is
# the same file byte for byte. Its time stamps are SOURCE_DATE_EPOCH if set, else the time of the
# last commit, else the day of the newest release in dist/releases.txt.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build-package}
"$source_dir/scripts/deps.sh" package

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
        SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct)
    else
        released=$(sed -nE 's/^([0-9][^ ]*) ([0-9]{4}-[0-9]{2}-[0-9]{2})$/\2/p' "$source_dir/dist/releases.txt" | head -n1)
        SOURCE_DATE_EPOCH=$(date -u -d "$released 12:00:00" +%s)
    fi
fi
export SOURCE_DATE_EPOCH
# CPack writes the package's archives with the modes the umask leaves, as dpkg-buildpackage would
# without its umask of 022.
umask 022

# The flags as dpkg-buildflags gives them in the source folder: its file prefix map makes the paths
# the compiler records relative to it, the same wherever the sources lie. The build type "None"
# adds no flags of CMake's own, as Debian's CMake packages are built.
cd "$source_dir"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
    "-DCMAKE_CXX_FLAGS=$cppflags $cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" >/dev/null
cmake --build "$build" -j"${QUIB_PACKAGE_JOBS:-$(nproc)}"
cd "$build"
cpack -G DEB --config CPackConfig.cmake
