# The game's Debian package, made by CPack's DEB generator in a build tree:
#
#   cpack -G DEB        ->  doreruda_<version>-<release>_<arch>.deb
#
# It holds what `cmake --install` puts in /usr (the executable, the desktop entry, the AppStream
# metadata, the hicolor icons) and, in /usr/share/doc/doreruda/, the licence as Debian's copyright
# file and the package's changelog. Its dependencies are read from the executable by dpkg-shlibdeps
# (Debian package dpkg-dev). No maintainer scripts and no configuration files: the game keeps no
# settings. Included from the top-level CMakeLists.txt; tests/package checks the result.

include_guard(GLOBAL)
if(NOT UNIX OR APPLE)
    return()
endif()
include(GNUInstallDirs)

set(QUIB_PACKAGE_MAINTAINER "Quib Game developers <quibgame@users.noreply.github.com>"
    CACHE STRING "The Maintainer of the Debian package: a name and an e-mail address")
set(QUIB_PACKAGE_RELEASE 1 CACHE STRING "The Debian revision of the package")
set(QUIB_DEBIAN_VERSION "${PROJECT_VERSION}-${QUIB_PACKAGE_RELEASE}")

set(_package_docdir "${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME}")
set(_package_dir "${CMAKE_CURRENT_BINARY_DIR}/package")

# copyright, in Debian's machine-readable format, around the licence text of LICENSE: every line
# indented by one space, an empty line written as " .".
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" _package_license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${_package_license}")
set(_package_holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" _package_license "${_package_license}")
string(STRIP "${_package_license}" _package_license)
string(REPLACE "\n\n" "\n.\n" _package_license "${_package_license}")
string(REPLACE "\n" "\n " _package_license "${_package_license}")
file(WRITE "${_package_dir}/copyright"
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${PROJECT_NAME}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${_package_holder}\n"
    "License: Expat\n"
    " ${_package_license}\n")

# changelog.Debian.gz, compressed as Debian does (gzip -9, no name or time stamp in the header).
configure_file("${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in" "${_package_dir}/changelog.Debian" @ONLY)
execute_process(
    COMMAND gzip -9nc "${_package_dir}/changelog.Debian"
    OUTPUT_FILE "${_package_dir}/changelog.Debian.gz"
    RESULT_VARIABLE _package_gzip)
if(NOT _package_gzip EQUAL 0)
    message(FATAL_ERROR "gzip could not compress the package's changelog: ${_package_gzip}")
endif()

# The manual page, in section 6 (games), compressed the same way.
configure_file("${CMAKE_CURRENT_LIST_DIR}/doreruda.6.in" "${_package_dir}/doreruda.6" @ONLY)
execute_process(
    COMMAND gzip -9nc "${_package_dir}/doreruda.6"
    OUTPUT_FILE "${_package_dir}/doreruda.6.gz"
    RESULT_VARIABLE _package_gzip)
if(NOT _package_gzip EQUAL 0)
    message(FATAL_ERROR "gzip could not compress the manual page: ${_package_gzip}")
endif()
install(FILES "${_package_dir}/doreruda.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6" COMPONENT doc)

install(FILES "${_package_dir}/copyright" "${_package_dir}/changelog.Debian.gz"
    DESTINATION "${_package_docdir}"
    COMPONENT doc)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "${_package_holder}")
set(CPACK_PACKAGE_CONTACT "${QUIB_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "point-and-click adventure: find Quib, the newly discovered Zubbit")
# The long description as the control file shows it: lines of at most 79 columns, paragraphs apart.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "After many long years of searching for rare Zubbit you have become a Zubbit\n"
    "Master. But a new kind of Zubbit has been discovered: Quib. Your quest begins\n"
    "on a farmyard in summer, beside a burning campfire.\n"
    "\n"
    "Quib Game is a small point-and-click adventure with a single scene. Click on\n"
    "the things around you, choose what to do with them from a short menu, and read\n"
    "what happens. There is one puzzle to solve, and nothing is saved: every game\n"
    "starts afresh.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${QUIB_PACKAGE_RELEASE}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
