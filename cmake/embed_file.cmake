# Writes a C++ source holding the bytes of IN as a span named SYMBOL (in namespace assets).
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" len)
math(EXPR size "${len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}" "// Generated from ${IN}; do not edit.\n#include <cstddef>\n#include <span>\n\nnamespace assets {\nnamespace {\nalignas(8) constexpr unsigned char data[${size} + 1] = {\n${bytes}0};\n}  // namespace\nextern const std::span<const unsigned char> ${SYMBOL};\nconst std::span<const unsigned char> ${SYMBOL}{data, ${size}};\n}  // namespace assets\n")
