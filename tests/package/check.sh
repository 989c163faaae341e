#!/usr/bin/env bash
# Makes the game's Debian source and binary packages as scripts/package.sh makes them
# (dpkg-buildpackage), twice, from two fresh copies of the sources, and checks them without
# installing anything on this machine: that both builds give the same .deb and -dbgsym files byte for
# byte, what the .buildinfo records of the build environment and the .changes lists, the file
# name, control fields and files (dpkg-deb), the debug symbols, Debian's build flags in the
# executable, lintian on the .changes, the catalogue entry software centres read (appstreamcli
# compose), the unpacked game played to the win on its own X server, and that apt could install it
# (a simulation only). autopkgtest.sh beside this file then installs and plays what the first build
# made.
#
#   check.sh SOURCE_DIR SCRATCH_DIR PLAY_PY PYTHON NAME VERSION
#
# PYTHON runs the desktop tests' driver, PLAY_PY (tests/e2e/play.py). NAME and VERSION are the
# executable's name and version as project() gives them; the package is a native Debian package of
# that version.
set -euo pipefail
source_dir=$1 scratch=$2 play=$3 python=$4 exe=$5 game_version=$6

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"

# --- Two builds from two fresh copies, at once. What could leak into a package differs between
# them: the folder (of another length), the time of the build, the order in which the copies' files
# were written, the umask, the time zone and the locale. Both are stamped with the day of the newest
# changelog entry, as dpkg-buildpackage stamps a package.
copy_sources() {
    mkdir -p "$2"
    if git -C "$1" rev-parse --git-dir >/dev/null 2>&1; then
        (cd "$1" && git ls-files -z --cached --others --exclude-standard | $3 | xargs -0 cp --parents -t "$2")
    else
        (cd "$1" && find . -path './build*' -prune -o -path ./.git -prune -o -type f -print0 | $3 |
            xargs -0 cp --parents -t "$2")
    fi
}
reversed() { sort -z -r; }
unset SOURCE_DATE_EPOCH
first=$scratch/one/doreruda
second=$scratch/the-second-copy/of-the-game
copy_sources "$source_dir" "$first" cat
copy_sources "$source_dir" "$second" reversed
# Each build with half the processors: together they take the machine as one build would.
QUIB_PACKAGE_JOBS=$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))
export QUIB_PACKAGE_JOBS
(umask 022 && TZ=UTC LC_ALL=C.UTF-8 "$first/scripts/package.sh" >"$scratch/build-one.log" 2>&1) &
one=$!
(umask 002 && TZ=Pacific/Kiritimati LC_ALL=C "$second/scripts/package.sh" >"$scratch/build-two.log" 2>&1) &
two=$!
wait $one || { cat "$scratch/build-one.log" >&2; fail "scripts/package.sh failed in $first"; }
wait $two || { cat "$scratch/build-two.log" >&2; fail "scripts/package.sh failed in $second"; }

# The packages are named after the executable, with the version of its version record.
arch=$(dpkg --print-architecture)
name=${exe}_${game_version}_$arch.deb
dbgsym_name=$exe-dbgsym_${game_version}_$arch.deb
out=$first/build-package
deb=$out/$name
[[ -f $deb && -f $out/$dbgsym_name ]] ||
    fail "no $name and $dbgsym_name; dpkg-buildpackage made: $(cd "$out" && ls -- *.deb 2>/dev/null)"
for file in "$name" "$dbgsym_name"; do
    sums=$(cd "$scratch" && sha256sum -- "${first#"$scratch"/}/build-package/$file" "${second#"$scratch"/}/build-package/$file")
    echo "$sums"
    [[ $(awk '{ print $1 }' <<<"$sums" | sort -u | wc -l) -eq 1 && $(wc -l <<<"$sums") -eq 2 ]] ||
        fail "the two builds made different packages:
$sums"
done

# --- What the build recorded. The .changes lists the source package, both binary packages and the
# .buildinfo with their sizes and checksums; the .buildinfo, the build environment that the packages
# depend on: the packages installed when they were built (the build dependencies among them, at
# their versions), the environment variables that reach a build, and the packages' checksums.
changes=$out/${exe}_${game_version}_$arch.changes
buildinfo=$out/${exe}_${game_version}_$arch.buildinfo
[[ -f $changes && -f $buildinfo ]] || fail "no .changes or .buildinfo: $(ls "$out")"
for file in "${exe}_$game_version.dsc" "${exe}_$game_version.tar.xz" "$name" "$dbgsym_name" "${buildinfo##*/}"; do
    listed=$(awk -v file="$file" '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && $3 == file { print $1, $2 }' "$changes")
    [[ $listed == "$(sha256sum "$out/$file" | awk '{ print $1 }') $(stat -c %s "$out/$file")" ]] ||
        fail "the .changes does not list $file with its checksum and size: '$listed'"
done
for file in "$name" "$dbgsym_name"; do
    grep -qx " $(sha256sum "$out/$file" | awk '{ print $1 }') $(stat -c %s "$out/$file") $file" "$buildinfo" ||
        fail "the .buildinfo does not list $file with its checksum and size"
done
build_depends=$(awk '/^Installed-Build-Depends:/ { on = 1; next } /^[^ ]/ { on = 0 } on' "$buildinfo")
for package in debhelper cmake qt6-base-dev python3-fonttools fonts-dejavu-core libc6-dev g++ dpkg-dev; do
    version=$(dpkg-query -W -f '${Version}' "$package")
    grep -qxF " $package (= $version)," <<<"$build_depends" ||
        fail "the .buildinfo does not record $package $version among the installed build dependencies"
done
environment=$(awk '/^Environment:/ { on = 1; next } /^[^ ]/ { on = 0 } on' "$buildinfo")
changelog_epoch=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Timestamp)
for variable in "DEB_BUILD_OPTIONS=\"parallel=" "SOURCE_DATE_EPOCH=\"$changelog_epoch\""; do
    grep -qF " $variable" <<<"$environment" || fail "the .buildinfo's Environment lacks $variable: $environment"
done
# Both builds ran in one environment: their records of it are the same.
[[ $build_depends == "$(awk '/^Installed-Build-Depends:/ { on = 1; next } /^[^ ]/ { on = 0 } on' \
    "$second/build-package/${buildinfo##*/}")" ]] || fail "the two .buildinfo files record different build dependencies"

# Its archives: the data as xz, every member stamped with the day of the newest changelog entry,
# owned by root.
members=$(ar t "$deb" | tr '\n' ' ')
[[ $members == "debian-binary control.tar.xz data.tar.xz " ]] || fail "the package's archives are: $members"
stamp=$(TZ=UTC date -d "@$changelog_epoch" '+%Y-%m-%d %H:%M')
stamps=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | awk '{ print $4, substr($5, 1, 5) }' | sort -u)
[[ $stamps == "$stamp" ]] || fail "the files are not stamped with the newest changelog entry's time, $stamp: $stamps"

# --- Control fields
field() { dpkg-deb --field "$deb" "$1"; }
expect_field() {
    local got
    got=$(field "$1")
    [[ $got == "$2" ]] || fail "field $1 is '$got', expected '$2'"
}
expect_field Package "$exe"
expect_field Version "$game_version"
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
expected="usr/games/$exe
usr/share/applications/io.github.quibgame.Quib.desktop
usr/share/doc/$exe/changelog.gz
usr/share/doc/$exe/copyright
usr/share/icons/hicolor/128x128/apps/$exe.png
usr/share/icons/hicolor/16x16/apps/$exe.png
usr/share/icons/hicolor/256x256/apps/$exe.png
usr/share/icons/hicolor/32x32/apps/$exe.png
usr/share/icons/hicolor/48x48/apps/$exe.png
usr/share/icons/hicolor/64x64/apps/$exe.png
usr/share/man/man6/$exe.6.gz
usr/share/metainfo/io.github.quibgame.Quib.metainfo.xml"
[[ $files == "$expected" ]] || fail "the package's files differ from the game's:
$(diff <(echo "$expected") <(echo "$files") || true)"
owners=$(awk '{ print $2 }' <<<"$listing" | sort -u)
[[ $owners == root/root ]] || fail "files are owned by $owners, not root/root"
modes=$(awk '$1 !~ /^[dl]/ { print $1, $6 }' <<<"$listing")
while read -r mode path; do
    want=-rw-r--r--
    [[ $path == "./usr/games/$exe" ]] && want=-rwxr-xr-x
    [[ $mode == "$want" ]] || fail "$path has mode $mode, expected $want"
done <<<"$modes"
awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { bad = 1; print } END { exit bad }' <<<"$listing" >&2 ||
    fail "directories with modes other than drwxr-xr-x"

# Installed-Size counts every file once, in KiB: at least their bytes, at most each one rounded up
# to a whole KiB and each folder as a block of 4 KiB.
bytes=$(awk '$1 ~ /^-/ { sum += $3 } END { print sum }' <<<"$listing")
rounded=$(awk '$1 ~ /^-/ { sum += int(($3 + 1023) / 1024) } $1 ~ /^d/ { sum += 4 } END { print sum }' <<<"$listing")
installed_size=$(field Installed-Size)
((installed_size * 1024 >= bytes && installed_size <= rounded)) ||
    fail "Installed-Size is $installed_size KiB for files of $bytes bytes (at most $rounded KiB with the folders)"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
icons=$source_dir/assets/icon
for pair in "applications/io.github.quibgame.Quib.desktop $out/$exe-$game_version/obj-$(dpkg-architecture -qDEB_HOST_MULTIARCH)/dist/io.github.quibgame.Quib.desktop" \
    "icons/hicolor/16x16/apps/$exe.png $icons/16x16/doreruda.png" \
    "icons/hicolor/32x32/apps/$exe.png $icons/32x32/doreruda.png" \
    "icons/hicolor/48x48/apps/$exe.png $icons/48x48/doreruda.png" \
    "icons/hicolor/64x64/apps/$exe.png $icons/64x64/doreruda.png" \
    "icons/hicolor/128x128/apps/$exe.png $icons/128x128/doreruda.png" \
    "icons/hicolor/256x256/apps/$exe.png $icons/256x256/doreruda.png"; do
    read -r packaged source <<<"$pair"
    cmp -s "$root/usr/share/$packaged" "$source" || fail "usr/share/$packaged differs from $source"
done

# --- Built with Debian's flags and stripped as Debian strips: lintian below names a missing stack
# protector, fortified function, read-only relocation or immediate binding; the compilers' notes are gone.
game=$root/usr/games/$exe
sections=$(readelf --wide --section-headers "$game")
if grep -Eq ' \.(comment|symtab|note) ' <<<"$sections"; then
    fail "the executable keeps its .comment, .note or symbol table: $(grep -E ' \.(comment|symtab|note) ' <<<"$sections")"
fi
grep -Eq 'FLAGS.*\bNOW\b|BIND_NOW' <<<"$(readelf --wide --dynamic "$game")" || fail "the executable is not bound at once (-z now)"
grep -q GNU_RELRO <<<"$(readelf --wide --program-headers "$game")" || fail "the executable has no read-only relocations"
symbols=$(readelf --wide --dyn-syms "$game")
grep -q ' UND __stack_chk_fail@' <<<"$symbols" || fail "the executable has no stack protector"
grep -Eq ' UND __[a-z]+_chk@' <<<"$symbols" || fail "the executable calls no fortified function"
# Its symbols and debug information are in the -dbgsym package, under the executable's build ID.
build_id=$(readelf --wide --notes "$game" | sed -n 's/.*Build ID: *\([0-9a-f]*\).*/\1/p')
[[ $build_id =~ ^[0-9a-f]{40}$ ]] || fail "the executable carries no build ID"
dbgsym=$out/$dbgsym_name
[[ $(dpkg-deb --field "$dbgsym" Build-Ids) == "$build_id" && $(dpkg-deb --field "$dbgsym" Depends) == "$exe (= $game_version)" ]] ||
    fail "the -dbgsym package is not that of this executable: $(dpkg-deb --field "$dbgsym" Build-Ids Depends)"
dpkg-deb -x "$dbgsym" "$scratch/dbgsym"
debug=$scratch/dbgsym/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
[[ -f $debug ]] || fail "the -dbgsym package has no ${debug#"$scratch/dbgsym"}"
debug_sections=$(readelf --wide --section-headers "$debug")
grep -q ' \.symtab ' <<<"$debug_sections" && grep -q ' \.debug_info ' <<<"$debug_sections" ||
    fail "the debug file holds no symbol table or no debug information"
# The copyright file carries LICENSE: its copyright notice, and every line of the licence, named
# Expat (Debian's name for the MIT licence); and the licence of the font the game carries, with its
# copyright and trademark notices.
copyright=$root/usr/share/doc/$exe/copyright
grep -qx 'License: Expat' "$copyright" || fail "copyright does not name the Expat (MIT) licence"
while IFS= read -r line; do
    [[ -z $line || $line == "MIT License" ]] && continue
    [[ $line == "Copyright (c) "* ]] && line="Copyright: ${line#Copyright (c) }"
    grep -qF -- "$line" "$copyright" || fail "copyright lacks the licence's line: $line"
done <"$source_dir/LICENSE"
grep -qx 'License: Bitstream-Vera' "$copyright" || fail "copyright does not name the font's licence"
grep -qF 'Copyright: 2003 Bitstream, Inc. All Rights Reserved. Bitstream Vera is a trademark of Bitstream, Inc.' "$copyright" ||
    fail "copyright lacks the font's copyright and trademark notices"
grep -qF 'DejaVu changes are in the public domain.' "$copyright" || fail "copyright does not say DejaVu's changes are free"
sed -n '/^Permission is hereby granted/,$p' "$source_dir/assets/font/LICENSE.txt" | while IFS= read -r line; do
    [[ -z $line ]] && continue
    grep -qxF -- " $line" "$copyright" || fail "copyright lacks the font licence's line: $line"
done

# --- One entry per release of dist/releases.txt, the newest first, in the changelog and in the
# AppStream release list; the newest is this package's version.
releases=$(sed -nE 's/^([0-9][0-9.]*) ([0-9-]+)$/\1 \2/p' "$source_dir/dist/releases.txt")
[[ -n $releases ]] || fail "dist/releases.txt lists no release"
changelog=$(zcat "$root/usr/share/doc/$exe/changelog.gz")
entries=$(sed -nE "s/^$exe \\(([^)]*)\\) unstable; urgency=medium\$/\\1/p" <<<"$changelog")
[[ $entries == "$(awk '{ print $1 }' <<<"$releases")" ]] ||
    fail "the changelog's entries are not the releases, the newest first: $entries"
[[ $(head -n1 <<<"$changelog") == "$exe ($game_version) "* ]] || fail "the changelog does not open with $exe ($game_version)"
signed=$(grep -E '^ -- ' <<<"$changelog" | sed -E 's/.*  (.*)$/\1/')
while read -r version day; do
    read -r date
    [[ $date == "$(TZ=UTC date -d "$day 12:00" -R)" ]] || fail "the changelog dates $version $date, not $day"
done < <(paste -d '\n' <(echo "$releases") <(echo "$signed"))
metainfo=$root/usr/share/metainfo/io.github.quibgame.Quib.metainfo.xml
listed=$(grep -oE '<release version="[^"]*" date="[^"]*"' "$metainfo" | sed -E 's/<release version="([^"]*)" date="([^"]*)"/\1 \2/')
[[ $listed == "$releases" ]] || fail "the metainfo's releases are not those of dist/releases.txt: $listed"

# --- lintian on the .changes (the source package, both binary packages and the .buildinfo), at
# every level down to pedantic: no tag at all. Its one override, in debian/source/lintian-overrides,
# says why it is there.
lintian --display-info --pedantic --fail-on error,warning,info,pedantic "$changes" >"$scratch/lintian.log" 2>&1 ||
    { cat "$scratch/lintian.log" >&2; fail "lintian found faults"; }
if grep -Eq '^[EWIPX]: ' "$scratch/lintian.log"; then
    cat "$scratch/lintian.log" >&2
    fail "lintian names faults"
fi
if grep -q 'hardening-' "$scratch/lintian.log"; then
    fail "lintian finds the executable not hardened: $(grep 'hardening-' "$scratch/lintian.log")"
fi

# --- What software centres list: appstreamcli compose on the unpacked tree writes a catalogue
# entry for the game with its icon at 64 pixels or more, and reports no fault.
catalogue=$scratch/catalogue
appstreamcli compose --no-net --print-report=full --origin=doreruda --result-root="$catalogue" "$root" \
    >"$scratch/compose.log" 2>&1 || { cat "$scratch/compose.log" >&2; fail "appstreamcli compose failed"; }
if grep -Eq '^ *(E|W): |icon-not-found|no-metainfo|filters-but-no-output' "$scratch/compose.log"; then
    cat "$scratch/compose.log" >&2
    fail "appstreamcli compose reports faults"
fi
xml=$(zcat "$catalogue/usr/share/swcatalog/xml/doreruda.xml.gz" 2>/dev/null) || fail "appstreamcli compose wrote no catalogue"
grep -q '<id>io.github.quibgame.Quib</id>' <<<"$xml" || fail "the catalogue has no entry for the game: $xml"
for size in 64 128; do
    grep -q "<icon type=\"cached\" width=\"$size\" height=\"$size\">io.github.quibgame.Quib.png</icon>" <<<"$xml" ||
        fail "the catalogue entry has no $size-pixel icon: $xml"
    icon=$catalogue/usr/share/swcatalog/icons/doreruda/${size}x$size/io.github.quibgame.Quib.png
    [[ $(file -b "$icon") == "PNG image data, $size x $size,"* ]] ||
        fail "the catalogue's $size-pixel icon is not a picture of $size x $size pixels: $(file -b "$icon")"
done

# --- The unpacked game, from /usr/games, played from its intro window to the win.
"$python" "$play" "$game" win 1 || fail "the unpacked game did not play to the win"

# --- apt resolves its dependencies; --simulate installs nothing, and takes no lock from others.
apt-get install --simulate --reinstall -o Debug::NoLocking=true "$deb" >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log" >&2; fail "apt-get could not resolve the package's dependencies"; }
grep -Eq "^(Inst|Reinst) $exe \\($game_version " "$scratch/apt.log" ||
    { cat "$scratch/apt.log" >&2; fail "apt-get would not install $exe $game_version"; }
echo "PASS: $name: the same from both builds, fields, files, flags, lintian, the catalogue entry, the unpacked game, and apt's simulation"
