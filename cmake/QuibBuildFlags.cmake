# The compiler flags of the project's own code, on targets rather than on directories: every target of
# the game and its tests links quib_warnings and quib_sanitizers (PRIVATE), and a tool that must be
# built without one of them, such as the picture converter that runs while the game is built, simply
# does not link it.

# Warnings: -Wall -Wextra, and errors in builds that ask for them (the test and sanitize presets).
option(QUIB_WARNINGS_AS_ERRORS "Make every compiler warning in the game's own code an error" OFF)
add_library(quib_warnings INTERFACE)
target_compile_options(quib_warnings INTERFACE -Wall -Wextra $<$<BOOL:${QUIB_WARNINGS_AS_ERRORS}>:-Werror>)

# Sanitizers, e.g. address,undefined: compiled into the code and linked into every program made of it.
set(QUIB_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
add_library(quib_sanitizers INTERFACE)
if(QUIB_SANITIZE)
    target_compile_options(quib_sanitizers INTERFACE
        -fsanitize=${QUIB_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(quib_sanitizers INTERFACE -fsanitize=${QUIB_SANITIZE})
endif()
