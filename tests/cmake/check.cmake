# Configures the fixture project twice: as a plain build, where the tests whose tools are missing
# are left out with one line each naming the Debian package, and with QUIB_REQUIRE_TEST_TOOLS, where
# the same missing tool stops the configure.
#   cmake -DSOURCE_DIR=<top of the game's sources> -DSCRATCH=<folder> -P check.cmake

# The Python cases only where there is a Python to ask.
find_program(python python3)
get_filename_component(python_dir "${python}" DIRECTORY)

function(configure build out result)
    file(REMOVE_RECURSE "${build}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/fixture" -B "${build}"
                "-DQUIB_SOURCE_DIR=${SOURCE_DIR}" "-DFIXTURE_PYTHON=${python_dir}" ${ARGN}
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    set(${out} "${output}" PARENT_SCOPE)
    set(${result} "${status}" PARENT_SCOPE)
endfunction()

function(expect_lines output pattern count)
    string(REGEX MATCHALL "${pattern}" found "${output}")
    list(LENGTH found got)
    if(NOT got EQUAL count)
        message(FATAL_ERROR "expected ${count} line(s) matching '${pattern}', found ${got} in:\n${output}")
    endif()
endfunction()

# A plain configure: it succeeds, and each missing tool gets one status line with its package.
configure("${SCRATCH}/plain" output status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the plain configure failed:\n${output}")
endif()
expect_lines("${output}" "-- Leaving out the test without a tool: quib-no-such-tool not found \\(Debian package quib-no-such-package\\)\n" 1)
expect_lines("${output}" "-- Leaving out the test without a library: QuibNoSuchLibrary not found \\(Debian package libquib-no-such-dev\\)\n" 1)
expect_lines("${output}" "-- Leaving out the test without a file: quib-no-such-plugin.so not found \\(Debian package quib-no-such-plugins\\)\n" 1)
expect_lines("${output}" "Leaving out the test with a" 0)
set(left_out 3)
set(expected_tests "with_tool;with_file")
if(python)
    expect_lines("${output}" "-- Leaving out the test without a module: the Python module quib_no_such_module not found \\(Debian package python3-quib-no-such-module\\)\n" 1)
    set(left_out 4)
    set(expected_tests "with_tool;with_file;with_module")
endif()
expect_lines("${output}" "Leaving out" ${left_out})

# Only the test whose tool is there is registered.
execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" -N --test-dir "${SCRATCH}/plain"
    OUTPUT_VARIABLE tests RESULT_VARIABLE status)
string(REGEX MATCHALL "Test +#[0-9]+: [a-z_]+" registered "${tests}")
string(REGEX REPLACE "Test +#[0-9]+: " "" registered "${registered}")
if(NOT status EQUAL 0 OR NOT registered STREQUAL expected_tests)
    message(FATAL_ERROR "expected only the tests ${expected_tests}, found '${registered}':\n${tests}")
endif()

# With every tool required, the first missing one stops the configure, naming its package.
configure("${SCRATCH}/required" output status -DQUIB_REQUIRE_TEST_TOOLS=ON)
if(status EQUAL 0)
    message(FATAL_ERROR "the configure with QUIB_REQUIRE_TEST_TOOLS=ON succeeded without its tools:\n${output}")
endif()
# CMake wraps an error's text over lines; read it as one.
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
expect_lines("${flat}" "CMake Error at [^ ]+ \\(message\\): Cannot leave out the test without a tool: quib-no-such-tool not found \\(Debian package quib-no-such-package\\)" 1)
expect_lines("${output}" "-- Leaving out" 0)
message(STATUS "PASS: missing tools leave their tests out with a line each, or stop the configure when required")
