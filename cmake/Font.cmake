# The 8x8 text font is the VGA console font that Debian ships; it is turned
# into a C++ table at configure time so the game carries no font file.
set(VELKRANE_FONT_FILE "/usr/share/consolefonts/Lat15-VGA8.psf.gz" CACHE FILEPATH "PSF1 8x8 console font")
if(NOT EXISTS "${VELKRANE_FONT_FILE}")
  message(FATAL_ERROR
    "The 8x8 font ${VELKRANE_FONT_FILE} is missing. Install Debian's console-setup-linux package "
    "(apt-get install console-setup-linux) or set VELKRANE_FONT_FILE.")
endif()
set(VELKRANE_FONT_SOURCE "${CMAKE_BINARY_DIR}/generated/Font8x8.cpp")
set(font_raw "${CMAKE_BINARY_DIR}/generated/font.psf")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/generated")
execute_process(COMMAND gzip -dc "${VELKRANE_FONT_FILE}" OUTPUT_FILE "${font_raw}" RESULT_VARIABLE gz_result)
if(NOT gz_result EQUAL 0)
  message(FATAL_ERROR "Could not decompress ${VELKRANE_FONT_FILE} with gzip")
endif()
file(READ "${font_raw}" font_hex HEX)
string(SUBSTRING "${font_hex}" 0 4 font_magic)
string(SUBSTRING "${font_hex}" 6 2 font_height)
if(NOT font_magic STREQUAL "3604" OR NOT font_height STREQUAL "08")
  message(FATAL_ERROR "${VELKRANE_FONT_FILE} is not a PSF1 font with 8-pixel rows")
endif()
# 4-byte header, then 256 glyphs of 8 bytes.
string(SUBSTRING "${font_hex}" 8 4096 glyph_hex)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," glyph_bytes "${glyph_hex}")
file(WRITE "${VELKRANE_FONT_SOURCE}.tmp"
  "// Generated from ${VELKRANE_FONT_FILE}; do not edit.\n"
  "#include \"platform/Font8x8.h\"\n"
  "namespace vk {\nconst unsigned char kFont8x8[256 * 8] = {${glyph_bytes}};\n}\n")
configure_file("${VELKRANE_FONT_SOURCE}.tmp" "${VELKRANE_FONT_SOURCE}" COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VELKRANE_FONT_FILE}")
