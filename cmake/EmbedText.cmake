# Writes a C++ source that holds the bytes of INPUT as the array NAME (a UTF-8 text, so that the
# program has it even when the file beside it is missing). Run as: cmake -DINPUT=... -DOUTPUT=...
# -DNAME=... -P EmbedText.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
# Sixteen bytes a line.
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
set(content "// Generated from ${INPUT} by cmake/EmbedText.cmake; do not edit.\n#include <cstddef>\n\nnamespace ztr {\n\nextern const unsigned char ${NAME}[];\nextern const std::size_t ${NAME}Size;\n\nconst unsigned char ${NAME}[] = {\n    ${bytes}0x00};\nconst std::size_t ${NAME}Size = ${size};\n\n} // namespace ztr\n")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
    if(old STREQUAL content)
        return()
    endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
