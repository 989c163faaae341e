# The game for a web browser (scripts/web.sh builds it with the "web" preset): in page/ of the build
# tree the game's own page, index.html, with its icon, Qt's loader (qtloader.js), doreruda.js and
# doreruda.wasm with gzip and brotli copies beside them for a server that sends them as they are,
# and the licence texts; and doreruda-<version>-web.zip, that folder as a static web host or a game
# portal's HTML5 upload takes it. Every path in it is relative. Included from the top-level
# CMakeLists.txt; the benchmark makes its bare reference's page with the same function.

include_guard(GLOBAL)
if(NOT EMSCRIPTEN)
    return()
endif()

set(_quib_web_dir ${CMAKE_CURRENT_LIST_DIR})
find_program(QUIB_GZIP gzip REQUIRED)
find_program(QUIB_BROTLI brotli DOC "Makes the brotli copies (Debian package brotli)" REQUIRED)
find_program(QUIB_ZIP zip DOC "Makes the web zip (Debian package zip)" REQUIRED)
# The Emscripten folder the build was made with (scripts/web.sh), for the tests that rebuild it.
set(QUIB_WEB_EMSDK "$ENV{EMSDK}" CACHE PATH "The Emscripten SDK layout this build was configured with")

# quib_web_page(<target> TITLE <page title> ZIP <zip file>): the page of that executable in page/ of
# the current build folder, remade whenever it is linked.
function(quib_web_page target)
    cmake_parse_arguments(ARG "" "TITLE;ZIP" "" ${ARGN})
    set(page ${CMAKE_CURRENT_BINARY_DIR}/page)
    get_target_property(QUIB_WEB_NAME ${target} OUTPUT_NAME)
    if(NOT QUIB_WEB_NAME)
        set(QUIB_WEB_NAME ${target})
    endif()
    set(QUIB_WEB_TITLE "${ARG_TITLE}")
    # The screen the windows stand on: both at their places with their frames, in CSS pixels.
    set(QUIB_WEB_SCREEN_WIDTH 800)
    set(QUIB_WEB_SCREEN_HEIGHT 600)
    # The program's size is known once it is linked: the placeholder stays for the step after the link.
    set(QUIB_WEB_WASM_BYTES "@QUIB_WEB_WASM_BYTES@")
    configure_file(${_quib_web_dir}/index.html.in ${CMAKE_CURRENT_BINARY_DIR}/${target}-index.html.in @ONLY)

    # Popups and message boxes are nested event loops: Asyncify lets them wait in the browser's
    # event loop.
    target_link_options(${target} PRIVATE -sASYNCIFY)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${page})
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DNAME=${QUIB_WEB_NAME}
                -DPAGE_TEMPLATE=${CMAKE_CURRENT_BINARY_DIR}/${target}-index.html.in
                -DICON=${_quib_web_dir}/../../assets/icon/64x64/doreruda.png
                -DQT_LOADER=${QT6_INSTALL_PREFIX}/plugins/platforms/qtloader.js
                -DQT_LICENSES=${QT6_INSTALL_PREFIX}/licenses/qtbase
                -DGAME_LICENSE=${_quib_web_dir}/../../LICENSE
                -DFONT_LICENSE=${_quib_web_dir}/../../assets/font/LICENSE.txt
                -DGZIP=${QUIB_GZIP} -DBROTLI=${QUIB_BROTLI} -DZIP=${QUIB_ZIP} -DZIP_FILE=${ARG_ZIP}
                -P ${_quib_web_dir}/make-page.cmake
        COMMENT "Making the web page of ${target}, its compressed copies and its zip"
        VERBATIM)
endfunction()
