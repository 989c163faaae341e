# Run after a program is linked for the web (dist/web/page.cmake): writes the page with the program's
# size for its progress bar, puts Qt's loader, the icon and the licence texts beside it, makes the gzip
# and brotli copies and the zip.
file(SIZE ${PAGE}/${NAME}.wasm QUIB_WEB_WASM_BYTES)
configure_file(${PAGE_TEMPLATE} ${PAGE}/index.html @ONLY)
file(COPY_FILE ${QT_LOADER} ${PAGE}/qtloader.js ONLY_IF_DIFFERENT)
# Qt's own example page, which Qt puts beside the program.
file(REMOVE ${PAGE}/${NAME}.html ${PAGE}/qtlogo.svg)
file(COPY_FILE ${ICON} ${PAGE}/doreruda.png ONLY_IF_DIFFERENT)
file(COPY_FILE ${GAME_LICENSE} ${PAGE}/LICENSE.txt ONLY_IF_DIFFERENT)
file(MAKE_DIRECTORY ${PAGE}/licenses/DejaVu ${PAGE}/licenses/Qt)
file(COPY_FILE ${FONT_LICENSE} ${PAGE}/licenses/DejaVu/LICENSE.txt ONLY_IF_DIFFERENT)
file(COPY ${QT_LICENSES}/ DESTINATION ${PAGE}/licenses/Qt)
foreach(file index.html qtloader.js ${NAME}.js ${NAME}.wasm)
    execute_process(COMMAND ${GZIP} -9 -n -k -f ${PAGE}/${file} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${BROTLI} -q 11 -k -f ${PAGE}/${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(REMOVE ${ZIP_FILE})
execute_process(COMMAND ${ZIP} -q -r -X ${ZIP_FILE} . WORKING_DIRECTORY ${PAGE} COMMAND_ERROR_IS_FATAL ANY)
