#!/usr/bin/env bash
# Builds the game's Debian source package and its binary packages as Debian builds its own: with
# dpkg-buildpackage and debian/ (debhelper's CMake build system, Debian's compiler and linker flags
# with every hardening feature on, the debug symbols in a -dbgsym package), from a clean copy of the
# sources in a folder of its own (build-package/ in the source tree, or the one named):
#
#   scripts/package.sh [OUT_DIR]   ->  in OUT_DIR: doreruda_<version>.dsc and .tar.xz (the source
#                                      package), doreruda_<version>_<arch>.deb,
#                                      doreruda-dbgsym_<version>_<arch>.deb, .buildinfo, .changes
#
# QUIB_PACKAGE_JOBS, if set, is the number of compiler jobs (else one per processor). The packages
# are reproducible: built again from the same sources, in any folder, at any time, they are the same
# files byte for byte; their time stamps are the day of the newest entry of debian/changelog
# (dpkg-buildpackage's SOURCE_DATE_EPOCH, unless one is set), and the .buildinfo records the build
# environment they depend on. debian/changelog is written from dist/releases.txt
# (dist/debian-changelog.cmake); a changelog that does not say what that history says stops here.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$source_dir/build-package}
"$source_dir/scripts/deps.sh" package
cmake -DCHECK=ON -P "$source_dir/dist/debian-changelog.cmake"

name=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Source)
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
tree=$out/$name-$version
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -rf "$tree" "$out/${name}_$version"[._]* "$out/$name-dbgsym_${version}"_*
mkdir -p "$tree"
# The files of the sources: where they are a git work tree, those git knows of (and new ones it does
# not ignore), else every file but the build folders.
if [[ $(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null) == "$source_dir" ]]; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$tree")
else
    (cd "$source_dir" && find . -path './build*' -prune -o -path ./.git -prune -o -type f -print0 |
        xargs -0 cp --parents -t "$tree")
fi

cd "$tree"
DEB_BUILD_OPTIONS="parallel=${QUIB_PACKAGE_JOBS:-$(nproc)} ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc
cd "$out"
ls -- "${name}_$version"[._]* "$name-dbgsym_${version}"_*
