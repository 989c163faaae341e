# The real doreruda on real desktops: with the toolkit's own options and other arguments on its
# command line, without any display, under a window manager (openbox) and on a Wayland compositor
# (weston), natively and through XWayland. Included from tests/e2e/CMakeLists.txt once Xvfb and the
# desktop driver's Python are there.

# No display at all, or a toolkit that cannot start or draw: one line and status 1.
add_test(NAME e2e_no_display COMMAND ${QUIB_DRIVER_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/nodisplay.py $<TARGET_FILE:doreruda>)
if(QUIB_SANITIZE)
    # The sanitizers' shadow memory fits no address-space limit, and they open files of their own.
    set_tests_properties(e2e_no_display PROPERTIES ENVIRONMENT "QUIB_E2E_NO_LIMITS=1")
endif()

# Command lines, one test each: "name|arguments", the arguments split as a shell would.
set(quib_command_lines
    "qwindowtitle|-qwindowtitle Other"
    "qwindowgeometry|-qwindowgeometry 300x300+500+500"
    "reverse|-reverse"
    "platform|-platform offscreen"
    "display|-display :0"
    "geometry|-geometry 300x300+500+500"
    "title|-title Other"
    "style|-style Windows"
    "stylesheet|-stylesheet /etc/hostname"
    "qwindowicon|-qwindowicon /nonexistent.png"
    "unknown_options|--help -h --version -x --fullscreen"
    "file_names|savegame.sav /etc/passwd ./doreruda"
    "dashes|-- -")
foreach(row IN LISTS quib_command_lines)
    string(FIND "${row}" "|" bar)
    string(SUBSTRING "${row}" 0 ${bar} name)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${row}" ${bar} -1 arguments)
    separate_arguments(arguments UNIX_COMMAND "${arguments}")
    add_test(NAME e2e_command_line_${name}
             COMMAND ${QUIB_DRIVER_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/cmdline.py $<TARGET_FILE:doreruda> ${arguments})
    set_tests_properties(e2e_command_line_${name} PROPERTIES TIMEOUT 60 ENVIRONMENT "QT_QPA_PLATFORM=xcb")
endforeach()

# Under a window manager: openbox with Debian's configuration, its frames read back from the screen.
quib_find_test_tool(QUIB_OPENBOX PROGRAM openbox PACKAGE openbox FOR "the window-manager tests")
if(QUIB_OPENBOX)
    foreach(scenario win maximize close-intro drag-minimized)
        add_test(NAME e2e_openbox_${scenario}
                 COMMAND ${QUIB_DRIVER_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/wm.py $<TARGET_FILE:doreruda> ${CMAKE_BINARY_DIR}
                         ${scenario})
        set_tests_properties(e2e_openbox_${scenario} PROPERTIES TIMEOUT 90 ENVIRONMENT "QT_QPA_PLATFORM=xcb")
    endforeach()
    # The frames titled as GNOME and KDE title them, in 11-point bold: every box's title still whole.
    add_test(NAME e2e_openbox_win_title11
             COMMAND ${QUIB_DRIVER_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/wm.py $<TARGET_FILE:doreruda> ${CMAKE_BINARY_DIR} win)
    set_tests_properties(e2e_openbox_win_title11 PROPERTIES TIMEOUT 90
                         ENVIRONMENT "QT_QPA_PLATFORM=xcb;QUIB_E2E_TITLE_POINTS=11")
endif()

# On a Wayland compositor: weston nested in Xvfb, the game natively (Qt's Wayland plugin) and
# through XWayland.
set(what "the Wayland tests")
quib_find_test_tool(QUIB_WESTON PROGRAM weston PACKAGE weston FOR "${what}")
quib_find_test_tool(QUIB_XWAYLAND PROGRAM Xwayland PACKAGE xwayland FOR "${what}")
# Qt's Wayland platform plug-in.
quib_find_test_tool(QUIB_QT_WAYLAND_PLUGIN FILE libqwayland-generic.so
    PATHS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/platforms /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/qt6/plugins/platforms
    PACKAGE qt6-wayland FOR "${what}")
if(QUIB_WESTON AND QUIB_XWAYLAND AND QUIB_QT_WAYLAND_PLUGIN)
    foreach(scenario native close xwayland)
        add_test(NAME e2e_weston_${scenario}
                 COMMAND ${QUIB_DRIVER_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/wayland.py $<TARGET_FILE:doreruda> ${scenario})
        set_tests_properties(e2e_weston_${scenario} PROPERTIES TIMEOUT 90 ENVIRONMENT "QT_QPA_PLATFORM=xcb")
    endforeach()
    # Qt's title bars bring in EGL, which loads Mesa's software driver and unloads it at exit: the
    # driver's own one-time allocation is then reported as a leak of a module no longer there, which
    # no suppression can name. The game's own leaks are checked by the other runs.
    if(QUIB_SANITIZE)
        set_property(TEST e2e_weston_close APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
    endif()
endif()
