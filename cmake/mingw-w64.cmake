# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix, the
# variant with POSIX threads, which C++'s std::thread and Qt's threads need). Used both for the
# Windows build of Qt (scripts/windows.sh) and for the game's own (the "windows" preset).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(_quib_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_quib_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_quib_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_quib_mingw}-windres)

# Headers, libraries and packages of the target only from the MinGW tree and the folders named in
# CMAKE_PREFIX_PATH (the Windows Qt); programs from the building machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${_quib_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
