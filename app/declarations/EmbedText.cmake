# cmake -DINPUT=<file> -DOUTPUT=<cpp> -DNAMESPACE=<name> -P EmbedText.cmake
# Writes a source defining NAMESPACE::data (the bytes, zero-terminated) and
# NAMESPACE::size (the byte count without the terminator).
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('[^']*',){24})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
    "// Generated from ${INPUT}; do not edit.\n"
    "namespace ${NAMESPACE}\n{\n"
    "extern const char data[];\nextern const int size;\n"
    "const char data[] = {\n    ${bytes}'\\0'};\n"
    "const int size = ${size};\n"
    "}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
