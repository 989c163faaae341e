# Tests of the game's Linux desktop integration: the desktop entry and the AppStream metainfo (as the
# build writes it, with its release list) pass their validators (tests "desktop-entry", "metainfo"),
# and installing the component "desktop"
# puts every file where the desktop looks for it (test "desktop-install").
#
# Included from tests/assets/CMakeLists.txt, after quib_find_test_tool() is defined. The test
# "desktop-install" runs this same file as a script (cmake -P), which is the part below.

if(CMAKE_SCRIPT_MODE_FILE)
    # Script mode: install the component into a fresh prefix and check what arrived.
    file(REMOVE_RECURSE "${PREFIX}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component desktop --prefix "${PREFIX}"
        RESULT_VARIABLE result
        OUTPUT_QUIET)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cmake --install --component desktop failed: ${result}")
    endif()

    set(expected
        "${DESKTOP}|${DATADIR}/applications/io.github.quibgame.Quib.desktop"
        "${METAINFO}|${DATADIR}/metainfo/io.github.quibgame.Quib.metainfo.xml")
    foreach(size 16x16 32x32 48x48 64x64 128x128 256x256)
        list(APPEND expected "${ICONS}/${size}/doreruda.png|${DATADIR}/icons/hicolor/${size}/apps/${NAME}.png")
    endforeach()
    foreach(pair IN LISTS expected)
        string(REPLACE "|" ";" pair "${pair}")
        list(GET pair 0 source)
        list(GET pair 1 installed)
        if(NOT EXISTS "${PREFIX}/${installed}")
            message(FATAL_ERROR "not installed: ${installed}")
        endif()
        file(SHA256 "${source}" want)
        file(SHA256 "${PREFIX}/${installed}" got)
        if(NOT want STREQUAL got)
            message(FATAL_ERROR "${installed} differs from ${source}")
        endif()
    endforeach()

    file(GLOB_RECURSE everything RELATIVE "${PREFIX}" "${PREFIX}/*")
    list(LENGTH everything count)
    if(NOT count EQUAL 8)
        message(FATAL_ERROR "the component installs other files too: ${everything}")
    endif()

    # The files must name each other and the program: the entry its icon and the executable, the
    # metainfo its entry and the executable.
    file(STRINGS "${DESKTOP}" exec REGEX "^Exec=")
    if(NOT exec STREQUAL "Exec=${NAME}")
        message(FATAL_ERROR "the desktop entry starts \"${exec}\", not the executable ${NAME}")
    endif()
    file(STRINGS "${DESKTOP}" icon REGEX "^Icon=")
    string(REGEX REPLACE "^Icon=" "" icon "${icon}")
    foreach(size 16x16 32x32 48x48 64x64 128x128 256x256)
        if(NOT EXISTS "${PREFIX}/${DATADIR}/icons/hicolor/${size}/apps/${icon}.png")
            message(FATAL_ERROR "the desktop entry's icon \"${icon}\" has no ${size} picture")
        endif()
    endforeach()
    file(READ "${METAINFO}" metainfo)
    if(NOT metainfo MATCHES "<launchable type=\"desktop-id\">io.github.quibgame.Quib.desktop</launchable>")
        message(FATAL_ERROR "the metainfo does not launch io.github.quibgame.Quib.desktop")
    endif()
    if(NOT metainfo MATCHES "<binary>${NAME}</binary>")
        message(FATAL_ERROR "the metainfo does not provide the executable ${NAME}")
    endif()
    return()
endif()

include_guard(GLOBAL)
include(GNUInstallDirs)

get_filename_component(_desktop_icons "${CMAKE_CURRENT_LIST_DIR}/../../assets/icon" ABSOLUTE)

quib_find_test_tool(QUIB_DESKTOP_FILE_VALIDATE PROGRAM desktop-file-validate PACKAGE desktop-file-utils
    FOR "the desktop entry's test (desktop-entry)")
quib_find_test_tool(QUIB_APPSTREAMCLI PROGRAM appstreamcli PACKAGE appstream
    FOR "the AppStream metadata's test (metainfo)")

# desktop-file-validate prints nothing for a clean entry, so any output (even a hint) fails.
if(QUIB_DESKTOP_FILE_VALIDATE)
    add_test(NAME desktop-entry
        COMMAND "${QUIB_DESKTOP_FILE_VALIDATE}" "${QUIB_DESKTOP_FILE}")
    set_tests_properties(desktop-entry PROPERTIES FAIL_REGULAR_EXPRESSION ".")
endif()

# --strict fails on every issue but the pedantic ones, which are shown. The one pedantic hint left,
# the capital letter in the id, stays: the id io.github.quibgame.Quib names the installed files.
if(QUIB_APPSTREAMCLI)
    add_test(NAME metainfo
        COMMAND "${QUIB_APPSTREAMCLI}" validate --no-net --strict --pedantic
            "${QUIB_METAINFO_FILE}")
endif()

add_test(NAME desktop-install
    COMMAND "${CMAKE_COMMAND}"
        "-DBUILD_DIR=${CMAKE_BINARY_DIR}"
        "-DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/desktop-install"
        "-DICONS=${_desktop_icons}"
        "-DDESKTOP=${QUIB_DESKTOP_FILE}"
        "-DMETAINFO=${QUIB_METAINFO_FILE}"
        "-DNAME=${PROJECT_NAME}"
        "-DDATADIR=${CMAKE_INSTALL_DATADIR}"
        -P "${CMAKE_CURRENT_LIST_FILE}")
