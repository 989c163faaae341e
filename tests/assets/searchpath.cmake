# Test "library_search_path": the executable names no library search path of its own (no RPATH or
# RUNPATH). Its libraries are the system's; a search path would only make every start look for them
# elsewhere first, and an empty entry in it means the current directory, from which a library of the
# same name would be loaded instead of the system's.
#
# Included from tests/assets/CMakeLists.txt; run as a script with -DREADELF=... -DEXECUTABLE=...

if(CMAKE_SCRIPT_MODE_FILE)
    execute_process(COMMAND "${READELF}" --dynamic "${EXECUTABLE}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "readelf cannot read ${EXECUTABLE}")
    endif()
    string(REGEX MATCH "\\((RPATH|RUNPATH)\\)" path "${dynamic}")
    if(path)
        message(FATAL_ERROR "${EXECUTABLE} carries a library search path, ${path}: see readelf --dynamic")
    endif()
    return()
endif()

quib_find_test_tool(QUIB_READELF PROGRAM readelf PACKAGE binutils FOR "the test of the executable's library search path")
if(QUIB_READELF)
    add_test(NAME library_search_path
             COMMAND ${CMAKE_COMMAND} -DREADELF=${QUIB_READELF} -DEXECUTABLE=$<TARGET_FILE:doreruda>
                     -P ${CMAKE_CURRENT_LIST_DIR}/searchpath.cmake)
endif()
