# Installs the game's Linux desktop integration: the desktop entry, the AppStream metainfo and the
# hicolor icons, as the install component "desktop". The doreruda executable is installed apart.
#
# Included from the top-level CMakeLists.txt.

include_guard(GLOBAL)

if(UNIX AND NOT APPLE)
    include(GNUInstallDirs)

    install(FILES "${CMAKE_CURRENT_LIST_DIR}/io.github.quibgame.Quib.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
        COMPONENT desktop)
    install(FILES "${CMAKE_CURRENT_LIST_DIR}/io.github.quibgame.Quib.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo"
        COMPONENT desktop)
    # The desktop entry names its icon "doreruda", after the executable.
    foreach(size 16x16 32x32)
        install(FILES "${CMAKE_CURRENT_LIST_DIR}/icons/${size}/doreruda.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps"
            COMPONENT desktop)
    endforeach()
endif()
