# Writes the Debian changelog, debian/changelog, from the release history, dist/releases.txt: one
# entry per release, the newest first, signed by the Maintainer of debian/control. A new release is
# added to dist/releases.txt, then this is run again; scripts/package.sh and the test "releases"
# refuse a changelog that is not what the history gives.
#
#   cmake -P dist/debian-changelog.cmake              writes debian/changelog
#   cmake -DCHECK=ON -P dist/debian-changelog.cmake   fails, saying so, unless it is current

cmake_minimum_required(VERSION 3.25)
get_filename_component(_source "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The game's name and version, as project() in the top-level CMakeLists.txt gives them.
file(READ "${_source}/CMakeLists.txt" _top)
if(NOT _top MATCHES "project\\(([A-Za-z0-9_-]+) VERSION ([0-9.]+)")
    message(FATAL_ERROR "${_source}/CMakeLists.txt: no project() with a VERSION")
endif()
set(PROJECT_NAME "${CMAKE_MATCH_1}")
set(PROJECT_VERSION "${CMAKE_MATCH_2}")
file(STRINGS "${_source}/debian/control" _maintainer REGEX "^Maintainer: ")
string(REGEX REPLACE "^Maintainer: " "" _maintainer "${_maintainer}")
if(NOT _maintainer)
    message(FATAL_ERROR "${_source}/debian/control names no Maintainer")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/releases.cmake")
quib_debian_changelog(_changelog "${PROJECT_NAME}" "${_maintainer}")
set(_file "${_source}/debian/changelog")
if(CHECK)
    file(READ "${_file}" _committed)
    if(NOT _committed STREQUAL _changelog)
        message(FATAL_ERROR "debian/changelog is not what dist/releases.txt gives: write it again with\n"
            "  cmake -P dist/debian-changelog.cmake")
    endif()
else()
    file(WRITE "${_file}" "${_changelog}")
endif()
