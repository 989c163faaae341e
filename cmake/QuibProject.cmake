# The preamble of every project in the tree, included right after its project(): the game at the top,
# the benchmark (bench/), the tools (tools/art, tools/icon) and the picture converter when it is built
# on its own (assets/converter). The language settings, a compile database, a build type where none
# is given (QUIB_DEFAULT_BUILD_TYPE, set before the include, else RelWithDebInfo), and the flag
# targets of QuibBuildFlags.cmake: every program of every project links quib_warnings.
include_guard(GLOBAL)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    if(NOT QUIB_DEFAULT_BUILD_TYPE)
        set(QUIB_DEFAULT_BUILD_TYPE RelWithDebInfo)
    endif()
    set(CMAKE_BUILD_TYPE ${QUIB_DEFAULT_BUILD_TYPE} CACHE STRING "Build type" FORCE)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/QuibBuildFlags.cmake)
