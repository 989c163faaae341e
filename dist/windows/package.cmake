# The game for a Windows player, made by CPack's ZIP generator in the Windows build tree
# (scripts/windows.sh does it):
#
#   cpack -G ZIP                    ->  doreruda-<version>-win64.zip
#   cmake --build . --target installer ->  doreruda-<version>-win64-setup.exe
#
# One folder, doreruda-<version>-win64/, to unpack anywhere: doreruda.exe, which needs nothing beside
# it, and the licence texts of what it carries: the game's own (LICENSE.txt), and in licenses/ those
# of the font built into it (DejaVu), of Qt with the libraries it bundles (and how to build the game
# against another Qt), and of MinGW-w64's and GCC's run time, all linked into the program. Included
# from the top-level CMakeLists.txt. The installer (installer.nsi, made with Debian's NSIS) holds the
# same folder and installs it for the player alone, with a Start-menu shortcut and an uninstall entry.

include_guard(GLOBAL)
if(NOT WIN32)
    return()
endif()

install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION . RENAME LICENSE.txt)
# The font built into the game: DejaVu Sans's licence.
install(FILES "${PROJECT_SOURCE_DIR}/assets/font/LICENSE.txt" DESTINATION licenses/DejaVu)

# Qt's licence texts and Debian's account of which file of it is under which, as scripts/windows.sh
# keeps them beside the Qt it builds.
set(_package_qt_licenses "${QT6_INSTALL_PREFIX}/licenses/qtbase")
if(NOT EXISTS "${_package_qt_licenses}/copyright")
    message(FATAL_ERROR "No licence texts of Qt in ${_package_qt_licenses}: the zip must carry them, "
                        "as Qt is linked into doreruda.exe (scripts/windows.sh puts them there)")
endif()
install(DIRECTORY "${_package_qt_licenses}/" DESTINATION licenses/Qt)
# Qt is linked into the program under the LGPL: how a player builds the game against a Qt of their own.
configure_file("${CMAKE_CURRENT_LIST_DIR}/relinking.txt.in" "${PROJECT_BINARY_DIR}/relinking.txt" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/relinking.txt" DESTINATION licenses/Qt RENAME RELINKING.txt)

# The MinGW-w64 run time (its C run time and threads library) and GCC's (libstdc++, libgcc), as
# Debian's packages of them state their licences.
foreach(_package mingw-w64-x86-64-dev gcc-mingw-w64-base)
    set(_copyright "/usr/share/doc/${_package}/copyright")
    if(EXISTS "${_copyright}")
        install(FILES "${_copyright}" DESTINATION licenses/${_package})
    endif()
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}-win64")
# The program is stripped as it is linked (CMakeLists.txt), so that a signature made on it holds in
# the zip and the installer.
set(CPACK_STRIP_FILES OFF)
include(CPack)

# The installer: the same files, installed as for the zip into a folder of their own, packed by
# makensis, which signs the installer and its uninstaller with sign.sh when a certificate is named
# (scripts/windows.sh signs doreruda.exe before). Made again when the program or the script changes.
find_program(QUIB_MAKENSIS makensis DOC "Debian's NSIS (package nsis), which makes the installer")
# The installer's own version record names the licence's copyright holder.
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" _package_copyright REGEX "^Copyright " LIMIT_COUNT 1)
set(_package_stage "${PROJECT_BINARY_DIR}/installer-stage")
set(_package_installer "${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}-win64-setup.exe")
add_custom_command(OUTPUT "${_package_installer}"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${_package_stage}"
    COMMAND "${CMAKE_COMMAND}" --install "${PROJECT_BINARY_DIR}" --prefix "${_package_stage}"
    # The application title, as the version record's product name and the app's title give it.
    COMMAND "${QUIB_MAKENSIS}" -V2 -NOCD "-DSTAGE=${_package_stage}" "-DOUTFILE=${_package_installer}"
            "-DVERSION=${PROJECT_VERSION}" "-DPUBLISHER=${QUIB_COMPANY_NAME}" "-DCOPYRIGHT=${_package_copyright}"
            "-DICON=${PROJECT_SOURCE_DIR}/assets/icon/doreruda.ico" "-DEXE=$<TARGET_FILE_NAME:doreruda>"
            "-DAPPNAME=Quib Game" "-DSIGN=${CMAKE_CURRENT_LIST_DIR}/sign.sh" "${CMAKE_CURRENT_LIST_DIR}/installer.nsi"
    DEPENDS doreruda "${CMAKE_CURRENT_LIST_DIR}/installer.nsi" "${CMAKE_CURRENT_LIST_DIR}/sign.sh"
            "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/assets/icon/doreruda.ico"
    COMMENT "Making ${PROJECT_NAME}-${PROJECT_VERSION}-win64-setup.exe with NSIS"
    VERBATIM)
add_custom_target(installer DEPENDS "${_package_installer}")
