#!/usr/bin/env bash
# Makes the game's Debian package from a build tree with CPack and checks it without installing
# anything on this machine: its file name, control fields and files (dpkg-deb), lintian, the unpacked
# game played to the win on its own X server, and that apt could install it (a simulation only).
#
#   check.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR PLAY_SH XCLOSE
# CPACK, if set, is the cpack to run.
set -euo pipefail
source_dir=$1 build=$2 scratch=$3 play=$4 xclose=$5

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"
"${CPACK:-cpack}" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }

# The package is named after the executable, with the version of its version record, revision 1.
arch=$(dpkg --print-architecture)
deb=$scratch/doreruda_1.0.0.0-1_$arch.deb
[[ -f $deb ]] || fail "no $(basename "$deb"); cpack made: $(cd "$scratch" && ls -- *.deb 2>/dev/null)"

# --- Control fields
field() { dpkg-deb --field "$deb" "$1"; }
expect_field() {
    local got
    got=$(field "$1")
    [[ $got == "$2" ]] || fail "field $1 is '$got', expected '$2'"
}
expect_field Package doreruda
expect_field Version 1.0.0.0-1
expect_field Architecture "$arch"
expect_field Section games
expect_field Priority optional
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "Maintainer is not a name and an address: $(field Maintainer)"

description=$(field Description)
summary=$(head -n1 <<<"$description")
[[ -n $summary && ${#summary} -le 80 ]] || fail "the one-line description is empty or too long: '$summary'"
[[ $(wc -l <<<"$description") -ge 3 ]] || fail "there is no long description: $description"
grep -q 'Zubbit' <<<"$description" || fail "the long description does not tell of the game: $description"

# Dependencies read from the executable: Qt's libraries as Debian ships them, and nothing to build with.
depends=$(field Depends)
names=$(sed 's/ ([^)]*)//g; s/, */\n/g' <<<"$depends")
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    grep -qxF "$lib" <<<"$names" || fail "Depends does not name $lib: $depends"
done
if grep -Eq -- '-dev$|^libasan|^libubsan' <<<"$names"; then
    fail "Depends names a development or sanitizer library: $depends"
fi

# No maintainer scripts, no configuration files: the package only adds the game's own files.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[[ $control == "control md5sums " ]] || fail "the control archive holds: $control"

# --- Files
listing=$(dpkg-deb --contents "$deb")
files=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sed 's|^\./||' | sort)
expected="usr/bin/doreruda
usr/games/doreruda
usr/share/applications/io.github.quibgame.Quib.desktop
usr/share/doc/doreruda/changelog.Debian.gz
usr/share/doc/doreruda/copyright
usr/share/icons/hicolor/16x16/apps/doreruda.png
usr/share/icons/hicolor/32x32/apps/doreruda.png
usr/share/man/man6/doreruda.6.gz
usr/share/metainfo/io.github.quibgame.Quib.metainfo.xml"
[[ $files == "$expected" ]] || fail "the package's files differ from the game's:
$(diff <(echo "$expected") <(echo "$files") || true)"
owners=$(awk '{ print $2 }' <<<"$listing" | sort -u)
[[ $owners == root/root ]] || fail "files are owned by $owners, not root/root"
modes=$(awk '$1 !~ /^[dl]/ { print $1, $6 }' <<<"$listing")
while read -r mode path; do
    want=-rw-r--r--
    [[ $path == ./usr/games/doreruda ]] && want=-rwxr-xr-x
    [[ $mode == "$want" ]] || fail "$path has mode $mode, expected $want"
done <<<"$modes"
awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { bad = 1; print } END { exit bad }' <<<"$listing" >&2 ||
    fail "directories with modes other than drwxr-xr-x"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
[[ $(readlink "$root/usr/bin/doreruda") == ../games/doreruda ]] ||
    fail "usr/bin/doreruda does not link to ../games/doreruda: $(readlink "$root/usr/bin/doreruda")"
dist=$source_dir/dist/linux
for pair in "applications/io.github.quibgame.Quib.desktop $dist/io.github.quibgame.Quib.desktop" \
    "metainfo/io.github.quibgame.Quib.metainfo.xml $dist/io.github.quibgame.Quib.metainfo.xml" \
    "icons/hicolor/16x16/apps/doreruda.png $dist/icons/16x16/doreruda.png" \
    "icons/hicolor/32x32/apps/doreruda.png $dist/icons/32x32/doreruda.png"; do
    read -r packaged source <<<"$pair"
    cmp -s "$root/usr/share/$packaged" "$source" || fail "usr/share/$packaged differs from $source"
done
# The copyright file carries LICENSE: its copyright notice, and every line of the licence, named
# Expat (Debian's name for the MIT licence).
copyright=$root/usr/share/doc/doreruda/copyright
grep -qx 'License: Expat' "$copyright" || fail "copyright does not name the Expat (MIT) licence"
while IFS= read -r line; do
    [[ -z $line || $line == "MIT License" ]] && continue
    [[ $line == "Copyright (c) "* ]] && line="Copyright: ${line#Copyright (c) }"
    grep -qF -- "$line" "$copyright" || fail "copyright lacks the licence's line: $line"
done <"$source_dir/LICENSE"
zcat "$root/usr/share/doc/doreruda/changelog.Debian.gz" | head -n1 | grep -q '^doreruda (1\.0\.0\.0-1) ' ||
    fail "changelog.Debian does not open with doreruda (1.0.0.0-1)"

# --- lintian: no error, and no warning but the two this package keeps on purpose:
#   package-section-games-but-has-usr-bin: the game is in /usr/games, as Debian keeps games;
#     /usr/bin/doreruda links to it so that it starts from a PATH without /usr/games (root's).
#   initial-upload-closes-no-bugs: the first entry of the changelog closes no Debian bug report,
#     since the package is not uploaded to Debian.
lintian --display-info --fail-on error,warning \
    --suppress-tags package-section-games-but-has-usr-bin,initial-upload-closes-no-bugs \
    "$deb" >"$scratch/lintian.log" 2>&1 ||
    { cat "$scratch/lintian.log" >&2; fail "lintian found faults"; }
cat "$scratch/lintian.log"

# --- The unpacked game, through /usr/bin/doreruda, played from its intro window to the win.
bash "$play" "$root/usr/bin/doreruda" "$xclose" win 1 || fail "the unpacked game did not play to the win"

# --- apt resolves its dependencies; --simulate installs nothing, and takes no lock from others.
apt-get install --simulate --reinstall -o Debug::NoLocking=true "$deb" >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log" >&2; fail "apt-get could not resolve the package's dependencies"; }
grep -Eq '^(Inst|Reinst) doreruda \(1\.0\.0\.0-1' "$scratch/apt.log" ||
    { cat "$scratch/apt.log" >&2; fail "apt-get would not install doreruda 1.0.0.0-1"; }
echo "PASS: $(basename "$deb"): fields, files, lintian, the unpacked game, and apt's simulation"
