# Reads the game's release history, dist/releases.txt, the one place that lists its versions, and
# gives what is written from it:
#
#   QUIB_RELEASE_DATE        the day of the newest release, YYYY-MM-DD
#   QUIB_APPSTREAM_RELEASES  the AppStream <release> elements, the newest first
#   quib_debian_changelog(<variable> <package> <maintainer>)
#                            the Debian changelog: one entry per release, the newest first
#                            (debian/changelog, written by dist/debian-changelog.cmake)
#
# The newest release must be the version project() gives: a new version adds its entry.
# Included from the top-level CMakeLists.txt.

include_guard(GLOBAL)

# QUIB_RELEASES_FILE names another history, for the tests.
set(_releases_file "${CMAKE_CURRENT_LIST_DIR}/releases.txt")
if(DEFINED QUIB_RELEASES_FILE)
    set(_releases_file "${QUIB_RELEASES_FILE}")
endif()
if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_releases_file}")
endif()
file(STRINGS "${_releases_file}" _releases_lines)

# Each release: its version, its day, and its changes joined by a line feed.
set(_releases_versions)
set(_release_count 0)
foreach(_line IN LISTS _releases_lines)
    if(_line MATCHES "^#" OR _line STREQUAL "")
        continue()
    elseif(_line MATCHES "^([0-9]+(\\.[0-9]+)*) ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        math(EXPR _release_count "${_release_count} + 1")
        set(_release "_release${_release_count}")
        set(${_release}_version "${CMAKE_MATCH_1}")
        set(${_release}_year "${CMAKE_MATCH_3}")
        set(${_release}_month "${CMAKE_MATCH_4}")
        set(${_release}_day "${CMAKE_MATCH_5}")
        set(${_release}_changes)
        if(${_release}_version IN_LIST _releases_versions)
            message(FATAL_ERROR "${_releases_file}: version ${CMAKE_MATCH_1} is listed twice")
        endif()
        list(APPEND _releases_versions "${CMAKE_MATCH_1}")
    elseif(_line MATCHES "^- (.+)$" AND _release_count GREATER 0)
        string(LENGTH "${CMAKE_MATCH_1}" _length)
        if(_length GREATER 76)
            message(FATAL_ERROR "${_releases_file}: a change of ${_length} characters, more than the "
                "76 a changelog's line holds: ${_line}")
        endif()
        list(APPEND ${_release}_changes "${CMAKE_MATCH_1}")
    else()
        message(FATAL_ERROR "${_releases_file}: neither a release nor one of its changes: ${_line}")
    endif()
endforeach()
if(_release_count EQUAL 0)
    message(FATAL_ERROR "${_releases_file} lists no release")
endif()
if(NOT _release1_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${_releases_file} does not open with version ${PROJECT_VERSION}, the game's "
        "version, but with ${_release1_version}: add the new version's entry at the top")
endif()
foreach(_index RANGE 1 ${_release_count})
    if(NOT _release${_index}_changes)
        message(FATAL_ERROR "${_releases_file}: version ${_release${_index}_version} lists no change")
    endif()
endforeach()
set(QUIB_RELEASE_DATE "${_release1_year}-${_release1_month}-${_release1_day}")

function(_releases_escape_xml variable text)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

set(QUIB_APPSTREAM_RELEASES "")
foreach(_index RANGE 1 ${_release_count})
    set(_release "_release${_index}")
    string(APPEND QUIB_APPSTREAM_RELEASES
        "    <release version=\"${${_release}_version}\" date=\"${${_release}_year}-${${_release}_month}-${${_release}_day}\">\n"
        "      <description>\n"
        "        <ul>\n")
    foreach(_change IN LISTS ${_release}_changes)
        _releases_escape_xml(_change "${_change}")
        string(APPEND QUIB_APPSTREAM_RELEASES "          <li>${_change}</li>\n")
    endforeach()
    string(APPEND QUIB_APPSTREAM_RELEASES
        "        </ul>\n"
        "      </description>\n"
        "    </release>\n")
endforeach()
string(REGEX REPLACE "\n$" "" QUIB_APPSTREAM_RELEASES "${QUIB_APPSTREAM_RELEASES}")

# The date of a changelog entry, as Debian writes it: "Sun, 20 Dec 2026 12:00:00 +0000". The time of
# day is not recorded; noon UTC is the same day everywhere. The weekday by Sakamoto's method.
function(_releases_debian_date variable year month day)
    math(EXPR month "${month}")
    math(EXPR day "${day}")
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR index "${month} - 1")
    list(GET offsets ${index} offset)
    set(y ${year})
    if(month LESS 3)
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday)
    list(GET months ${index} month)
    if(day LESS 10)
        set(day "0${day}")
    endif()
    set(${variable} "${weekday}, ${day} ${month} ${year} 12:00:00 +0000" PARENT_SCOPE)
endfunction()

# The package is the game's own source, a native Debian package: each entry carries its release's
# version as it stands.
function(quib_debian_changelog variable package maintainer)
    set(text "")
    foreach(index RANGE 1 ${_release_count})
        set(release "_release${index}")
        set(version "${${release}_version}")
        if(index GREATER 1)
            string(APPEND text "\n")
        endif()
        _releases_debian_date(date ${${release}_year} ${${release}_month} ${${release}_day})
        string(APPEND text "${package} (${version}) unstable; urgency=medium\n\n")
        foreach(change IN LISTS ${release}_changes)
            string(APPEND text "  * ${change}\n")
        endforeach()
        string(APPEND text "\n -- ${maintainer}  ${date}\n")
    endforeach()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()
