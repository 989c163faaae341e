# Installs the game's Linux desktop integration: the desktop entry, the AppStream metainfo and the
# hicolor icons (assets/icon/), as the install component "desktop", and the manual page in section 6 (games), as
# "doc". The executable is installed apart. The entry, the metainfo and the page are written into
# the build tree, naming the executable as project() does, the metainfo's release list and the
# page's date from dist/releases.txt; the entry's and the metainfo's paths there are
# QUIB_DESKTOP_FILE and QUIB_METAINFO_FILE. The Debian package (debian/) is made of what this
# installs under /usr.
#
# Included from the top-level CMakeLists.txt, after dist/releases.cmake.

include_guard(GLOBAL)

if(UNIX AND NOT APPLE)
    include(GNUInstallDirs)

    set(QUIB_DESKTOP_FILE "${CMAKE_CURRENT_BINARY_DIR}/dist/io.github.quibgame.Quib.desktop")
    configure_file("${CMAKE_CURRENT_LIST_DIR}/io.github.quibgame.Quib.desktop.in" "${QUIB_DESKTOP_FILE}" @ONLY)
    set(QUIB_METAINFO_FILE "${CMAKE_CURRENT_BINARY_DIR}/dist/io.github.quibgame.Quib.metainfo.xml")
    configure_file("${CMAKE_CURRENT_LIST_DIR}/io.github.quibgame.Quib.metainfo.xml.in" "${QUIB_METAINFO_FILE}" @ONLY)

    install(FILES "${QUIB_DESKTOP_FILE}"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
        COMPONENT desktop)
    install(FILES "${QUIB_METAINFO_FILE}"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo"
        COMPONENT desktop)
    # The desktop entry names its icon after the executable.
    foreach(size 16x16 32x32 48x48 64x64 128x128 256x256)
        install(FILES "${PROJECT_SOURCE_DIR}/assets/icon/${size}/doreruda.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps"
            RENAME "${PROJECT_NAME}.png"
            COMPONENT desktop)
    endforeach()

    string(TOUPPER "${PROJECT_NAME}" QUIB_MAN_TITLE)
    configure_file("${CMAKE_CURRENT_LIST_DIR}/doreruda.6.in" "${CMAKE_CURRENT_BINARY_DIR}/dist/${PROJECT_NAME}.6" @ONLY)
    install(FILES "${CMAKE_CURRENT_BINARY_DIR}/dist/${PROJECT_NAME}.6"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man6"
        COMPONENT doc)
endif()
