# Turns a raw firmware image into a C++ source file that holds it as an array.
#   cmake -DINPUT=image.bin -DOUTPUT=image.cpp -DSYMBOL=kName -P EmbedFirmware.cmake
file(READ "${INPUT}" content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    "
       bytes "${bytes}")
file(WRITE "${OUTPUT}.part"
     "// Made by the build from ${INPUT}; do not edit.\n"
     "#include <cstddef>\n#include <cstdint>\n\n"
     "namespace chipbench::firmware {\n"
     "extern const std::uint8_t ${SYMBOL}[];\n"
     "extern const std::size_t ${SYMBOL}Size;\n"
     "const std::uint8_t ${SYMBOL}[] = {\n    ${bytes}\n};\n"
     "const std::size_t ${SYMBOL}Size = sizeof ${SYMBOL};\n"
     "}  // namespace chipbench::firmware\n")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
