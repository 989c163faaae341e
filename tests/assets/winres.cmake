# Tests of the executable's icon and version record: compiles the game's resource script with the
# MinGW windres into a .res file and checks it byte by byte (test "winres"), and checks that Qt
# reads the icon file as the game's artwork and that the desktop PNGs match it (test "icon").
#
# Included from tests/assets/CMakeLists.txt, after quib_find_test_tool() is defined; without windres
# only the "icon" test is registered.

include_guard(GLOBAL)

find_package(Qt6 REQUIRED COMPONENTS Core Gui Test)
include("${CMAKE_CURRENT_LIST_DIR}/../../assets/icon/resource-script.cmake")

get_filename_component(_winres_source_root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(_winres_dir "${CMAKE_CURRENT_BINARY_DIR}/winres")

# Registers the QtTest executable `target` as the test `name`.
function(_winres_add_test name target)
    set_target_properties(${target} PROPERTIES AUTOMOC ON CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON)
    target_link_libraries(${target} PRIVATE quib_warnings quib_sanitizers)
    target_compile_options(${target} PRIVATE -Wpedantic)
    add_test(NAME ${name} COMMAND ${target})
endfunction()

add_executable(tst_icon "${CMAKE_CURRENT_LIST_DIR}/tst_icon.cpp")
target_link_libraries(tst_icon PRIVATE Qt6::Gui Qt6::Test)
target_compile_definitions(tst_icon PRIVATE
    ICON_ICO_FILE="${_winres_source_root}/assets/icon/doreruda.ico"
    ICON_PNG_DIR="${_winres_source_root}/assets/icon"
)

_winres_add_test(icon tst_icon)

quib_find_test_tool(QUIB_WINDRES PROGRAM x86_64-w64-mingw32-windres PACKAGE binutils-mingw-w64-x86-64
    FOR "the test of the Windows resources (winres)")
if(NOT QUIB_WINDRES)
    return()
endif()

quib_configure_resource_script("${_winres_dir}/doreruda.rc")

# windres runs a C preprocessor over the script, by default the MinGW gcc, which this machine need
# not have; the host compiler preprocesses it just as well.
add_custom_command(
    OUTPUT "${_winres_dir}/doreruda.res"
    COMMAND "${QUIB_WINDRES}"
        "--preprocessor=${CMAKE_CXX_COMPILER}"
        --preprocessor-arg=-E --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED
        -O res -i doreruda.rc -o doreruda.res
    WORKING_DIRECTORY "${_winres_dir}"
    DEPENDS "${_winres_dir}/doreruda.rc"
    COMMENT "Compiling the game's Windows resources with windres"
    VERBATIM
)
add_custom_target(winres_res ALL DEPENDS "${_winres_dir}/doreruda.res")

# The company name goes in as hex, so that quotes and non-ASCII letters survive the command line.
string(HEX "${QUIB_COMPANY_NAME}" _winres_company_hex)

add_executable(tst_winres "${CMAKE_CURRENT_LIST_DIR}/tst_winres.cpp")
add_dependencies(tst_winres winres_res)
target_link_libraries(tst_winres PRIVATE Qt6::Core Qt6::Test quib_version quib_test_bytes)
target_compile_definitions(tst_winres PRIVATE
    WINRES_RES_FILE="${_winres_dir}/doreruda.res"
    WINRES_ICO_FILE="${_winres_source_root}/assets/icon/doreruda.ico"
    WINRES_COMPANY_NAME_HEX="${_winres_company_hex}"
)

_winres_add_test(winres tst_winres)
