# Debian's source of the installed Qt, for the Qt builds of other platforms (scripts/windows.sh,
# scripts/web.sh). Sourced, not run: qt_source_unpack FOLDER leaves FOLDER/qtbase, the source package
# of the installed qt6-base-dev, so that the Qt built from it is the very version whose tools (moc,
# rcc, uic from qt6-base-dev-tools) the build runs on this machine. Where apt has no deb-src entry it
# adds one (the same URIs, suites and components as the binary entries) as root, or says how to.
# qt_build_once builds such a Qt once into the cache, build_with_qt builds the game against it.

qt_package_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
qt_version=${qt_package_version%%+*}

ensure_deb_src() {
    if apt-get source --print-uris "qt6-base=$qt_package_version" >/dev/null 2>&1; then
        return
    fi
    if [[ $(id -u) -ne 0 ]]; then
        echo "apt has no deb-src entry for Debian's source packages. Add one (the same URIs and suites as" >&2
        echo "the deb entries, with 'Types: deb-src'), run 'sudo apt-get update', then run this again." >&2
        exit 1
    fi
    local list=/etc/apt/sources.list.d/quib-deb-src
    echo "Adding deb-src entries for Debian's source packages: $list.*"
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -e $file && $file != "$list.sources" ]] || continue
        grep -q '^Types:.*\bdeb\b' "$file" && sed 's/^Types:.*/Types: deb-src/' "$file"
        echo
    done >"$list.sources"
    if [[ -f /etc/apt/sources.list ]]; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$list.list"
    fi
    apt-get update -qq
    apt-get source --print-uris "qt6-base=$qt_package_version" >/dev/null
}

qt_source_unpack() {
    ensure_deb_src
    (cd "$1" && apt-get source -qq --download-only "qt6-base=$qt_package_version" &&
        dpkg-source --no-check -x ./*.dsc qtbase >/dev/null)
}

# qt_build_once PLATFORM: runs the caller's build_qt into $qt unless that Qt is complete, under a lock
# of its own for each configuration ($cache/lock-$key), so that runs sharing the cache build each Qt
# once while builds of other configurations go on beside them.
qt_build_once() {
    (
        flock -n 9 || { echo "Waiting for another run that is building this Qt for $1"; flock 9; }
        if [[ ! -e $qt/.complete ]]; then
            local start
            start=$(date +%s)
            build_qt
            echo "Qt for $1 built in $(($(date +%s) - start)) s"
        fi
    ) 9>"$cache/lock-$key"
}

# build_with_qt PRESET: configures and builds the game's build tree of that preset, build-PRESET,
# against the Qt in $qt. A tree made with another Qt starts afresh: its cache names that Qt's files.
build_with_qt() {
    local fresh=()
    if [[ -f build-$1/CMakeCache.txt ]] && ! grep -qxF "Qt6_DIR:PATH=$qt/lib/cmake/Qt6" "build-$1/CMakeCache.txt"; then
        fresh=(--fresh)
    fi
    cmake --preset "$1" "${fresh[@]}" >/dev/null
    cmake --build --preset "$1" --parallel "${QUIB_JOBS:-$(nproc)}"
}
