# Writes a file's bytes as C++ data, for the executable to carry:
#
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DNAMESPACE=<ns> -DFUNCTION=<name> -P embed.cmake
#
# The source defines `QByteArray <ns>::<name>()`, which returns the bytes where they lie in the
# program's read-only data, without copying them.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
if(digits EQUAL 0)
    message(FATAL_ERROR "${INPUT} is empty")
endif()
math(EXPR size "${digits} / 2")
# Sixteen bytes a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
    "// ${name}, made when the game is built; written by assets/font/embed.cmake.\n"
    "#include <QByteArray>\n"
    "\n"
    "namespace ${NAMESPACE} {\n"
    "\n"
    "namespace {\n"
    "const unsigned char kBytes[${size}] = {\n"
    "    ${bytes}\n"
    "};\n"
    "} // namespace\n"
    "\n"
    "QByteArray ${FUNCTION}()\n"
    "{\n"
    "    return QByteArray::fromRawData(reinterpret_cast<const char *>(kBytes), sizeof kBytes);\n"
    "}\n"
    "\n"
    "} // namespace ${NAMESPACE}\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
