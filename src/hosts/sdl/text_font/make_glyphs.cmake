# Writes the window's text font as a C++ source, at build time, from GNU
# Unifont's .hex file (Debian's unifont package): the scripts a player's
# name or folder is likely to be written in, and nothing wider.
#   cmake -DHEX=unifont.hex -DOUT=text_font_glyphs.cpp -P make_glyphs.cmake
# Each line of the .hex file is CODE:DOTS, the dots 16 rows of 8 or 16
# columns in hexadecimal. Only the narrow ones are taken: the wide ones in
# these blocks are the boxes Unifont draws for what has no letter of its own
# (an unassigned code, a soft hyphen), which the window says as a code instead.

# Latin (with Latin-1, Extended-A and -B), Greek, Cyrillic and its
# supplement, Latin and Greek Extended, punctuation, currency and letterlike
# signs (No.), and the replacement character.
set(ranges
    0x0020 0x007E
    0x00A0 0x024F
    0x0370 0x03FF
    0x0400 0x052F
    0x1E00 0x1FFF
    0x2010 0x205E
    0x20A0 0x20C0
    0x2100 0x214F
    0xFFFD 0xFFFD)
# Cyrillic's combining marks, which have no cell of their own.
set(skipped 0x0483 0x0484 0x0485 0x0486 0x0487 0x0488 0x0489)

file(STRINGS "${HEX}" lines
     REGEX "^(00[2-7A-F]|01|02[0-4]|03[7-F]|04|05[0-2]|1[EF]|20[1-5A-C]|21[0-4]|FFFD)[0-9A-F]*:")
set(body "")
set(count 0)
foreach(line IN LISTS lines)
  string(SUBSTRING "${line}" 0 4 code)
  string(SUBSTRING "${line}" 5 -1 dots)
  math(EXPR value "0x${code}")
  set(wanted FALSE)
  list(LENGTH ranges n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET ranges ${i} from)
    list(GET ranges ${j} to)
    if(value GREATER_EQUAL from AND value LESS_EQUAL to)
      set(wanted TRUE)
    endif()
  endforeach()
  foreach(s IN LISTS skipped)
    if(value EQUAL s)
      set(wanted FALSE)
    endif()
  endforeach()
  if(NOT wanted)
    continue()
  endif()
  string(LENGTH "${dots}" length)
  if(NOT length EQUAL 32)
    continue()
  endif()
  string(REGEX REPLACE "(..)" "0x\\1," rows "${dots}")
  string(APPEND body "    {0x${code}, {${rows}}},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count LESS 1000)
  message(FATAL_ERROR "${HEX}: only ${count} of the wanted characters; is it GNU Unifont's .hex?")
endif()

file(WRITE "${OUT}.tmp"
"// Made at build time by make_glyphs.cmake from GNU Unifont (${count} characters).

#include \"hosts/sdl/text_font.h\"

namespace hosts::sdl {

namespace {

constexpr FontGlyph glyphs[] = {
${body}};

}  // namespace

std::span<const FontGlyph> text_font_glyphs() { return glyphs; }

int text_font_height() { return 16; }

}  // namespace hosts::sdl
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
