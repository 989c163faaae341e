#!/usr/bin/env bash
# The built package installed and played as Debian's CI plays a package: autopkgtest, with its null
# runner on this machine, installs the binary packages of the .changes that the package test made,
# with what debian/tests/control names, and runs debian/tests/play from the source package: the
# installed /usr/games/doreruda played to the win. Then the package is taken away as the README says
# (`apt-get remove`, after which `apt-get purge` finds no package: it has no configuration files),
# every other package the run installed is purged, and the machine's package list and apt
# configuration must be as they were.
#
#   autopkgtest.sh PACKAGE_DIR     (the folder holding the one .changes)
#
# One run at a time on the machine (a lock), as the package is installed system-wide; a run that was
# stopped half-way is cleaned up by the next. A doreruda installed by anyone else is left alone: the
# test stops and says so.
set -euo pipefail
package_dir=$1

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

changes=$(find "$package_dir" -maxdepth 1 -name '*.changes')
[[ -n $changes && $(wc -l <<<"$changes") -eq 1 ]] || fail "not one .changes in $package_dir: $changes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

exec 9>/var/lock/quib-package-installed.lock
flock 9
# What was installed before the run, kept until the run has removed all it installed.
before=/var/lib/quib-package-test.before

# The packages installed, and a digest of apt's configuration.
state() {
    dpkg-query -W -f '${db:Status-Abbrev} ${binary:Package}\n' | awk '$1 == "ii" { print $2 }' | sort
    find /etc/apt -type f -print0 | sort -z | xargs -0 sha256sum
}
installed() { dpkg-query -W -f '${db:Status-Abbrev}' "$1" 2>/dev/null | grep -q '^ii'; }

# Purges every package that was not installed before.
restore() {
    local added
    added=$(comm -13 <(grep -v '^[0-9a-f]\{64\} ' "$before") <(state | grep -v '^[0-9a-f]\{64\} ') || true)
    if [[ -n $added ]]; then
        # shellcheck disable=SC2086
        apt-get purge -y -qq $added >"$work/purge-rest.log" 2>&1 || { cat "$work/purge-rest.log" >&2; fail "could not purge $added"; }
    fi
}

if [[ -e $before ]]; then
    echo "A run before this one stopped half-way: purging what it installed"
    restore
    rm -f "$before"
fi
if installed doreruda; then
    fail "doreruda is installed on this machine (not by this test), which the test would replace; remove it and run again"
fi
state >"$before"

status=0
autopkgtest "$changes" -- null >"$work/autopkgtest.log" 2>&1 || status=$?
# The test's own lines, and the summary.
sed -n '/test play: \[-/,/test play: -*\]/p; /@@@@ summary/,$p' "$work/autopkgtest.log" | grep -v '^Get:\|^Fetched\|^Reading' || true
if [[ $status -ne 0 ]] || ! grep -Eq '^play +PASS' "$work/autopkgtest.log"; then
    cat "$work/autopkgtest.log" >&2
    restore
    rm -f "$before"
    fail "autopkgtest did not pass (status $status)"
fi
installed doreruda || fail "autopkgtest ran, but doreruda is not installed"

# Taken away: the game's files are gone and dpkg keeps no record of it; a purge afterwards finds
# nothing to purge, and says so with apt's status 100.
apt-get remove -y -qq doreruda >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "apt-get remove doreruda failed"; }
[[ ! -e /usr/games/doreruda ]] || fail "/usr/games/doreruda is left after apt-get remove"
if dpkg-query -W doreruda >/dev/null 2>&1; then
    fail "dpkg still records doreruda after apt-get remove: $(dpkg-query -W -f '${db:Status-Abbrev}' doreruda)"
fi
purge=0
apt-get purge -y doreruda >"$work/purge.log" 2>&1 || purge=$?
[[ $purge -eq 100 ]] && grep -q 'Unable to locate package doreruda' "$work/purge.log" ||
    { cat "$work/purge.log" >&2; fail "apt-get purge after the remove gave status $purge, not 100 and 'Unable to locate package'"; }
restore
diff <(cat "$before") <(state) >"$work/changed.log" ||
    { cat "$work/changed.log" >&2; fail "the machine's packages or apt configuration differ from before the run"; }
rm -f "$before"
echo "PASS: autopkgtest played the installed game to the win; removed, nothing left, the machine as it was"
