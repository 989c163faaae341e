# Fills in doreruda.rc.in, beside it: copies the images of doreruda.ico into it as raw resource data,
# and writes the version record from project(): the executable's name and version, and the maker.
#
#   include(assets/icon/resource-script.cmake)
#   quib_configure_resource_script(${CMAKE_CURRENT_BINARY_DIR}/doreruda.rc)

include_guard(GLOBAL)

set(QUIB_COMPANY_NAME "Quib Game developers" CACHE STRING "The maker's name in doreruda.exe's version record")

set(_QUIB_ICON_DIR "${CMAKE_CURRENT_LIST_DIR}")

# The number stored little-endian in `count` bytes at `offset` of a hex dump.
function(_quib_hex_number hex offset count out)
    set(digits "")
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        math(EXPR at "(${offset} + ${i}) * 2")
        string(SUBSTRING "${hex}" ${at} 2 byte)
        set(digits "${byte}${digits}") # the last byte is the most significant
    endforeach()
    math(EXPR value "0x${digits}")
    set(${out} ${value} PARENT_SCOPE)
endfunction()

# The bytes at `offset` as resource-script words, eight to a line.
function(_quib_hex_words hex offset size out)
    math(EXPR odd "${size} % 2")
    if(odd)
        message(FATAL_ERROR "doreruda.ico: an image of ${size} bytes cannot be written as words")
    endif()
    set(text "")
    math(EXPR lastWord "${size} / 2 - 1")
    foreach(word RANGE ${lastWord})
        math(EXPR at "(${offset} + ${word} * 2) * 2")
        string(SUBSTRING "${hex}" ${at} 2 low)
        math(EXPR at "${at} + 2")
        string(SUBSTRING "${hex}" ${at} 2 high)
        math(EXPR column "${word} % 8")
        if(column EQUAL 0)
            string(APPEND text "    ")
        endif()
        string(APPEND text "0x${high}${low}")
        if(word LESS lastWord)
            string(APPEND text ",")
            if(column EQUAL 7)
                string(APPEND text "\n")
            else()
                string(APPEND text " ")
            endif()
        endif()
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(quib_configure_resource_script output)
    set(ico "${_QUIB_ICON_DIR}/doreruda.ico")
    file(READ "${ico}" hex HEX)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ico}")

    _quib_hex_number("${hex}" 2 2 type)
    _quib_hex_number("${hex}" 4 2 count)
    if(NOT type EQUAL 1 OR NOT count EQUAL 3)
        message(FATAL_ERROR "${ico}: expected an icon file with three images")
    endif()

    set(QUIB_ICON_GROUP_ENTRIES "")
    foreach(index RANGE 2)
        math(EXPR id "30001 + ${index}")
        math(EXPR entry "6 + ${index} * 16")
        _quib_hex_number("${hex}" ${entry} 2 sizes)  # width, then height
        math(EXPR at "${entry} + 2")
        _quib_hex_number("${hex}" ${at} 2 colours) # colour count, then reserved
        math(EXPR at "${entry} + 4")
        _quib_hex_number("${hex}" ${at} 2 planes)
        math(EXPR at "${entry} + 6")
        _quib_hex_number("${hex}" ${at} 2 bits)
        math(EXPR at "${entry} + 8")
        _quib_hex_number("${hex}" ${at} 4 bytes)
        math(EXPR at "${entry} + 12")
        _quib_hex_number("${hex}" ${at} 4 offset)

        _quib_hex_words("${hex}" ${offset} ${bytes} QUIB_ICON_IMAGE_${id})
        math(EXPR sizes "${sizes}" OUTPUT_FORMAT HEXADECIMAL)
        math(EXPR colours "${colours}" OUTPUT_FORMAT HEXADECIMAL)
        string(APPEND QUIB_ICON_GROUP_ENTRIES "    ${sizes}, ${colours}, ${planes}, ${bits}, ${bytes}L, ${id}")
        if(index LESS 2)
            string(APPEND QUIB_ICON_GROUP_ENTRIES ",\n")
        endif()
    endforeach()

    # Resource-script strings escape a backslash with a backslash and a quote by doubling it.
    string(REPLACE "\\" "\\\\" QUIB_COMPANY_NAME "${QUIB_COMPANY_NAME}")
    string(REPLACE "\"" "\"\"" QUIB_COMPANY_NAME "${QUIB_COMPANY_NAME}")

    # The version as text: major and minor, the minor in two digits ("1.00" for 1.0.0.0).
    string(LENGTH "${PROJECT_VERSION_MINOR}" digits)
    if(digits LESS 2)
        set(QUIB_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.0${PROJECT_VERSION_MINOR}")
    else()
        set(QUIB_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
    endif()

    configure_file("${_QUIB_ICON_DIR}/doreruda.rc.in" "${output}" @ONLY)
endfunction()
