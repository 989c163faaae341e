# The real doreruda on real desktops: with the toolkit's own options and other arguments on its
# command line, without any display, under a window manager (openbox) and on a Wayland compositor
# (weston), natively and through XWayland. Included from tests/e2e/CMakeLists.txt once Xvfb,
# xdotool, xwininfo and xclose are there.

# No display at all: one line and status 1.
add_test(NAME e2e_no_display COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/nodisplay.sh $<TARGET_FILE:doreruda>)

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
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cmdline.sh $<TARGET_FILE:doreruda> $<TARGET_FILE:xclose>
                     ${arguments})
    set_tests_properties(e2e_command_line_${name} PROPERTIES TIMEOUT 60 ENVIRONMENT "QT_QPA_PLATFORM=xcb")
endforeach()
