# Checks that the release history, one file, gives the Debian changelog and the AppStream release
# list, one entry per release, the newest first, and that a history the build cannot use stops the
# configure with a line saying why (test "releases").
#
#   cmake -DSOURCE_DIR=<source> -DSCRATCH=<folder> -P releases.cmake
# Run with QUIB_RELEASES_FILE set, it is the configure's part instead: it reads that history for
# PROJECT_VERSION and writes what it gives to OUTPUT.

cmake_minimum_required(VERSION 3.25)

if(DEFINED QUIB_RELEASES_FILE)
    include("${SOURCE_DIR}/dist/releases.cmake")
    quib_debian_changelog(changelog doreruda "A Maintainer <a@example.org>")
    file(WRITE "${OUTPUT}.date" "${QUIB_RELEASE_DATE}")
    file(WRITE "${OUTPUT}.appstream" "${QUIB_APPSTREAM_RELEASES}")
    file(WRITE "${OUTPUT}.changelog" "${changelog}")
    return()
endif()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")

# Reads the history `text` for version `version`: sets <prefix>_result, _error, and the outputs.
function(read_history prefix version text)
    file(WRITE "${SCRATCH}/${prefix}.txt" "${text}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${SOURCE_DIR}" "-DQUIB_RELEASES_FILE=${SCRATCH}/${prefix}.txt"
            "-DPROJECT_VERSION=${version}" "-DOUTPUT=${SCRATCH}/${prefix}" -P "${CMAKE_CURRENT_LIST_FILE}"
        RESULT_VARIABLE result
        ERROR_VARIABLE error
        OUTPUT_QUIET)
    set(${prefix}_result "${result}" PARENT_SCOPE)
    string(REGEX REPLACE "[ \n]+" " " error "${error}")
    set(${prefix}_error "${error}" PARENT_SCOPE)
    foreach(part date appstream changelog)
        if(EXISTS "${SCRATCH}/${prefix}.${part}")
            file(READ "${SCRATCH}/${prefix}.${part}" content)
            set(${prefix}_${part} "${content}" PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

# A changelog's date, as Debian writes it, from the calendar of the system's `date`.
function(debian_date variable day)
    execute_process(COMMAND date -u -R -d "${day} 12:00:00 UTC" OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "date could not read ${day}")
    endif()
    set(${variable} "${date}" PARENT_SCOPE)
endfunction()

# --- A history of four releases, the newest first (changes apart by "~"); their days cover both sides of March (where the
# year of the weekday's count turns), a leap day, a century that is no leap year, and a comment.
set(history "# The releases.\n\n")
set(releases
    "2.0.0.0|2100-03-01|Plays in the year 2100 & after.~Quib <finds> a \"friend\"."
    "1.2.0.0|2028-02-29|Leap day."
    "1.1.0.0|2027-01-01|New year."
    "1.0.0.0|2026-12-20|First release of the game.")
set(want_changelog "")
set(want_appstream "")
set(first TRUE)
foreach(release IN LISTS releases)
    string(REPLACE "|" ";" release "${release}")
    list(GET release 0 version)
    list(GET release 1 day)
    list(GET release 2 changes)
    string(REPLACE "~" ";" changes "${changes}")
    string(APPEND history "${version} ${day}\n")
    debian_date(date "${day}")
    if(NOT first)
        string(APPEND want_changelog "\n")
        string(APPEND want_appstream "\n")
    endif()
    set(first FALSE)
    string(APPEND want_changelog "doreruda (${version}) unstable; urgency=medium\n\n")
    string(APPEND want_appstream "    <release version=\"${version}\" date=\"${day}\">\n      <description>\n        <ul>\n")
    foreach(change IN LISTS changes)
        string(APPEND history "- ${change}\n")
        string(APPEND want_changelog "  * ${change}\n")
        string(REPLACE "&" "&amp;" change "${change}")
        string(REPLACE "<" "&lt;" change "${change}")
        string(REPLACE ">" "&gt;" change "${change}")
        string(APPEND want_appstream "          <li>${change}</li>\n")
    endforeach()
    string(APPEND want_changelog "\n -- A Maintainer <a@example.org>  ${date}\n")
    string(APPEND want_appstream "        </ul>\n      </description>\n    </release>")
    string(APPEND history "\n")
endforeach()

read_history(four 2.0.0.0 "${history}")
if(NOT four_result EQUAL 0)
    message(FATAL_ERROR "a history of four releases was refused: ${four_error}")
endif()
if(NOT four_date STREQUAL "2100-03-01")
    message(FATAL_ERROR "the newest release's day is ${four_date}, not 2100-03-01")
endif()
if(NOT four_changelog STREQUAL want_changelog)
    message(FATAL_ERROR "the changelog is\n${four_changelog}\nnot\n${want_changelog}")
endif()
if(NOT four_appstream STREQUAL want_appstream)
    message(FATAL_ERROR "the AppStream releases are\n${four_appstream}\nnot\n${want_appstream}")
endif()

# --- Histories the build refuses, each with the line that says why.
set(long "Every word of this change is needed and it goes on for longer than one line can.")
set(refused
    "an older version on top|2.0.0.0|1.0.0.0 2026-12-20\n- First.\n|does not open with version 2.0.0.0"
    "a version listed twice|1.0.0.0|1.0.0.0 2026-12-20\n- One.\n1.0.0.0 2026-12-19\n- Two.\n|listed twice"
    "a release with no change|1.1.0.0|1.1.0.0 2027-01-01\n1.0.0.0 2026-12-20\n- First.\n|1.1.0.0 lists no change"
    "a change too long for a line|1.0.0.0|1.0.0.0 2026-12-20\n- ${long}\n|more than the 76"
    "a change before any release|1.0.0.0|- Loose.\n1.0.0.0 2026-12-20\n- First.\n|neither a release"
    "a day not written YYYY-MM-DD|1.0.0.0|1.0.0.0 20.12.2026\n- First.\n|neither a release"
    "no release at all|1.0.0.0|# nothing yet\n|lists no release")
set(index 0)
foreach(case IN LISTS refused)
    math(EXPR index "${index} + 1")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 what)
    list(GET case 1 version)
    list(GET case 2 text)
    list(GET case 3 reason)
    string(REPLACE "\\n" "\n" text "${text}")
    read_history(refused${index} ${version} "${text}")
    if(refused${index}_result EQUAL 0)
        message(FATAL_ERROR "${what}: the history was taken")
    endif()
    string(FIND "${refused${index}_error}" "${reason}" at)
    if(at LESS 0)
        message(FATAL_ERROR "${what}: refused without saying \"${reason}\": ${refused${index}_error}")
    endif()
endforeach()
# --- The committed debian/changelog is what the game's own history gives, and the script that
# writes it refuses one that is not.
execute_process(COMMAND "${CMAKE_COMMAND}" -DCHECK=ON -P "${SOURCE_DIR}/dist/debian-changelog.cmake"
    RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "debian/changelog: ${error}")
endif()
file(COPY "${SOURCE_DIR}/CMakeLists.txt" "${SOURCE_DIR}/dist/releases.cmake" "${SOURCE_DIR}/dist/releases.txt"
    "${SOURCE_DIR}/dist/debian-changelog.cmake" DESTINATION "${SCRATCH}/tree/dist")
file(RENAME "${SCRATCH}/tree/dist/CMakeLists.txt" "${SCRATCH}/tree/CMakeLists.txt")
file(COPY "${SOURCE_DIR}/debian/control" DESTINATION "${SCRATCH}/tree/debian")
file(READ "${SOURCE_DIR}/debian/changelog" committed)
string(REPLACE "First release" "First releases" stale "${committed}")
file(WRITE "${SCRATCH}/tree/debian/changelog" "${stale}")
execute_process(COMMAND "${CMAKE_COMMAND}" -DCHECK=ON -P "${SCRATCH}/tree/dist/debian-changelog.cmake"
    RESULT_VARIABLE result ERROR_VARIABLE error)
string(FIND "${error}" "is not what dist/releases.txt gives" at)
if(result EQUAL 0 OR at LESS 0)
    message(FATAL_ERROR "a changelog that differs from the history was taken: ${error}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -P "${SCRATCH}/tree/dist/debian-changelog.cmake" RESULT_VARIABLE result)
file(READ "${SCRATCH}/tree/debian/changelog" written)
if(NOT result EQUAL 0 OR NOT written STREQUAL committed)
    message(FATAL_ERROR "written again, debian/changelog is\n${written}\nnot\n${committed}")
endif()

message(STATUS "PASS: a history of four releases and ${index} refused histories; debian/changelog current, a stale one refused and written anew")
