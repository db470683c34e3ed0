#pragma once
// The PC's character set (code page 437) and Unicode, for showing the screen memory.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

char32_t Cp437ToUnicode(uint8_t c);
// The code page 437 character for a Unicode code point, or -1 when it has none. Codes below 0x20
// and 0x7F are never the answer: typed characters there are control keys, not glyphs.
int UnicodeToCp437(char32_t u);
std::string Cp437ToUtf8(std::string_view text);

}  // namespace platform
