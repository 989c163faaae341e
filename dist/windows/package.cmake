# The game for a Windows player, made by CPack's ZIP generator in the Windows build tree
# (scripts/windows.sh does it):
#
#   cpack -G ZIP        ->  doreruda-<version>-win64.zip
#
# One folder, doreruda-<version>-win64/, to unpack anywhere: doreruda.exe, which needs nothing beside
# it, and the licence texts of what it carries: the game's own (LICENSE.txt), and in licenses/ those
# of the font built into it (DejaVu), of Qt with the libraries it bundles (and how to build the game
# against another Qt), and of MinGW-w64's and GCC's run time, all linked into the program. Included
# from the top-level CMakeLists.txt.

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
set(CPACK_STRIP_FILES ON)
include(CPack)
