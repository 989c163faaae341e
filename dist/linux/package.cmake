# The game's Debian package, made by CPack's DEB generator in a build tree:
#
#   cpack -G DEB        ->  doreruda_<version>-<release>_<arch>.deb
#
# It holds what `cmake --install` puts in /usr (the executable, the desktop entry, the AppStream
# metadata, the hicolor icons) and, in /usr/share/doc/doreruda/, the licences of the game and of the
# font it carries as Debian's copyright file, and the package's changelog. Its dependencies are read from the executable by dpkg-shlibdeps
# (Debian package dpkg-dev). No maintainer scripts and no configuration files: the game keeps no
# settings. The executable is stripped as Debian strips it, of its symbols and of the .comment and
# .note sections. The archives are reproducible: with SOURCE_DATE_EPOCH set, every time stamp in
# them is that time, their members are in a fixed order and owned by root.
#
# scripts/package.sh builds the game with Debian's flags and makes the package. Included from the
# top-level CMakeLists.txt, after dist/releases.cmake; tests/package checks the result.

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
# The font the executable carries, with the notice of its licence (assets/font/LICENSE.txt, from
# "Permission" on), in the same form.
file(READ "${PROJECT_SOURCE_DIR}/assets/font/LICENSE.txt" _package_font_license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/font/LICENSE.txt")
string(FIND "${_package_font_license}" "Permission is hereby granted" _package_at)
string(SUBSTRING "${_package_font_license}" ${_package_at} -1 _package_font_license)
string(STRIP "${_package_font_license}" _package_font_license)
string(REPLACE "\n\n" "\n.\n" _package_font_license "${_package_font_license}")
string(REPLACE "\n" "\n " _package_font_license "${_package_font_license}")
file(WRITE "${_package_dir}/copyright"
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${PROJECT_NAME}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${_package_holder}\n"
    "License: Expat\n"
    " ${_package_license}\n"
    "\n"
    "Files: assets/font/QuibSans-*.ttf\n"
    "Copyright: 2003 Bitstream, Inc. All Rights Reserved. Bitstream Vera is a trademark of Bitstream, Inc.\n"
    " DejaVu changes are in the public domain.\n"
    "Comment: Generated when the game is built, in the build tree: \"Quib Sans\", regular and bold, the\n"
    " game's own font, which its executable carries and draws every text in. Each face is the\n"
    " printable ASCII characters and the f-ligatures of a face of DejaVu Sans, from Debian's\n"
    " fonts-dejavu-core, cut with fontTools and renamed, as the licence asks of a changed font and so\n"
    " that an installed DejaVu never stands in for it.\n"
    "License: Bitstream-Vera\n"
    " ${_package_font_license}\n")

# changelog.Debian.gz, one entry per release, compressed as Debian does (gzip -9, no name or time
# stamp in the header).
quib_debian_changelog(_package_changelog ${PROJECT_NAME} "${QUIB_DEBIAN_VERSION}" "${QUIB_PACKAGE_MAINTAINER}")
file(CONFIGURE OUTPUT "${_package_dir}/changelog.Debian" CONTENT "${_package_changelog}" @ONLY)
execute_process(
    COMMAND gzip -9nc "${_package_dir}/changelog.Debian"
    OUTPUT_FILE "${_package_dir}/changelog.Debian.gz"
    RESULT_VARIABLE _package_gzip)
if(NOT _package_gzip EQUAL 0)
    message(FATAL_ERROR "gzip could not compress the package's changelog: ${_package_gzip}")
endif()

# The manual page, in section 6 (games), compressed the same way.
string(TOUPPER "${PROJECT_NAME}" QUIB_MAN_TITLE)
configure_file("${CMAKE_CURRENT_LIST_DIR}/doreruda.6.in" "${_package_dir}/${PROJECT_NAME}.6" @ONLY)
execute_process(
    COMMAND gzip -9nc "${_package_dir}/${PROJECT_NAME}.6"
    OUTPUT_FILE "${_package_dir}/${PROJECT_NAME}.6.gz"
    RESULT_VARIABLE _package_gzip)
if(NOT _package_gzip EQUAL 0)
    message(FATAL_ERROR "gzip could not compress the manual page: ${_package_gzip}")
endif()
install(FILES "${_package_dir}/${PROJECT_NAME}.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6" COMPONENT doc)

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
# Stripped after the files are staged, by the script below.
set(CPACK_STRIP_FILES OFF)
file(CONFIGURE OUTPUT "${_package_dir}/strip.cmake" CONTENT [==[
# Run by CPack on the staged files: strips the executable as Debian's dh_strip does.
file(GLOB_RECURSE executables "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/games/@PROJECT_NAME@")
if(NOT executables)
    message(FATAL_ERROR "no games/@PROJECT_NAME@ to strip in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(executable IN LISTS executables)
    execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note "${executable}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "strip failed on ${executable}: ${result}")
    endif()
endforeach()
]==] @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS "${_package_dir}/strip.cmake")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${QUIB_PACKAGE_RELEASE}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
