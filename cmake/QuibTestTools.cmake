# Finding the tools a test needs, so that a build without them still builds the game.
#
#   quib_find_test_tool(<var> PACKAGE <debian-package> FOR <what needs it>
#                       {PROGRAM <name>... [PYTHON_MODULE <module>] | FILE <name> PATHS <folder>... |
#                        CMAKE_PACKAGE <find_package name> [COMPONENTS <c>...]})
#
# PROGRAM looks for an executable (find_program) and sets <var> to its path; with PYTHON_MODULE the
# program is a Python interpreter and counts as found only if it can import that module. FILE looks
# for a file in the given folders only (find_file), such as a plug-in, and sets <var> to its path.
# CMAKE_PACKAGE runs find_package() and sets <var> to TRUE. When the tool is missing, <var> is FALSE
# and one status line names what is left out and the Debian package that brings the tool:
#
#   -- Leaving out the end-to-end tests: Xvfb not found (Debian package xvfb)
#
# The caller then registers nothing that needs it: `if(XVFB) ... endif()`. With
# QUIB_REQUIRE_TEST_TOOLS on (scripts/test.sh and the test presets set it, so CI leaves nothing out)
# a missing tool stops the configure instead. Example:
#
#   quib_find_test_tool(QUIB_OPENBOX PROGRAM openbox PACKAGE openbox FOR "the window-manager tests")
#   if(QUIB_OPENBOX)
#       add_test(NAME e2e_openbox COMMAND ... ${QUIB_OPENBOX} ...)
#   endif()

include_guard(GLOBAL)

option(QUIB_REQUIRE_TEST_TOOLS "Stop at configure when a tool some test needs is missing" OFF)

function(quib_find_test_tool var)
    cmake_parse_arguments(ARG "" "PACKAGE;FOR;CMAKE_PACKAGE;FILE;PYTHON_MODULE" "PROGRAM;PATHS;COMPONENTS" ${ARGN})
    if(NOT ARG_PACKAGE OR NOT ARG_FOR OR (NOT ARG_PROGRAM AND NOT ARG_FILE AND NOT ARG_CMAKE_PACKAGE))
        message(FATAL_ERROR "quib_find_test_tool(${var}): PACKAGE, FOR and PROGRAM, FILE or CMAKE_PACKAGE are required")
    endif()
    set(doc "Needed by ${ARG_FOR} (Debian package ${ARG_PACKAGE})")
    if(ARG_PROGRAM)
        find_program(${var} NAMES ${ARG_PROGRAM} DOC "${doc}")
        set(found "${${var}}")
        list(GET ARG_PROGRAM 0 name)
        if(found AND ARG_PYTHON_MODULE)
            execute_process(COMMAND "${found}" -c "import ${ARG_PYTHON_MODULE}" RESULT_VARIABLE failed
                            OUTPUT_QUIET ERROR_QUIET)
            if(failed)
                set(found FALSE)
                set(name "the Python module ${ARG_PYTHON_MODULE}")
            endif()
        endif()
    elseif(ARG_FILE)
        find_file(${var} ${ARG_FILE} PATHS ${ARG_PATHS} NO_DEFAULT_PATH DOC "${doc}")
        set(found "${${var}}")
        set(name "${ARG_FILE}")
    else()
        if(ARG_COMPONENTS)
            find_package(${ARG_CMAKE_PACKAGE} QUIET COMPONENTS ${ARG_COMPONENTS})
        else()
            find_package(${ARG_CMAKE_PACKAGE} QUIET)
        endif()
        set(found "${${ARG_CMAKE_PACKAGE}_FOUND}")
        set(name "${ARG_CMAKE_PACKAGE}")
        if(ARG_COMPONENTS)
            string(REPLACE ";" ", " parts "${ARG_COMPONENTS}")
            string(APPEND name " (${parts})")
        endif()
    endif()

    if(found)
        if(ARG_CMAKE_PACKAGE)
            set(${var} TRUE PARENT_SCOPE)
        endif()
        return()
    endif()
    quib_leave_out("${ARG_FOR}" "${name} not found (Debian package ${ARG_PACKAGE})"
                   "scripts/deps.sh test installs every test tool.")
    set(${var} FALSE PARENT_SCOPE)
endfunction()

# Says in one status line that <what> is left out and why; with QUIB_REQUIRE_TEST_TOOLS on, stops the
# configure instead, adding <how> (what brings the missing piece). The caller then registers nothing
# of <what>.
function(quib_leave_out what why)
    if(QUIB_REQUIRE_TEST_TOOLS)
        message(FATAL_ERROR "Cannot leave out ${what}: ${why}, and QUIB_REQUIRE_TEST_TOOLS is on. ${ARGN}")
    endif()
    message(STATUS "Leaving out ${what}: ${why}")
endfunction()
