#pragma once
// The string operations every part of the program shares: fixed-width fields, trailing blanks,
// ASCII-only case changes (bytes above 127 are left as they are) and text made safe to print.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Makes s exactly n characters long: blanks appended, or cut. n outside 0..255 is taken as 0 / 255.
void PadRight(std::string& s, int16_t n);
// s without its trailing blanks (tabs stay).
std::string TrimRight(const std::string& s);
// A..Z to a..z; every other code unchanged.
uint8_t LowerChar(uint8_t c);
// a..z to A..Z; every other character unchanged.
std::string UpperStr(const std::string& s);

// `text` for a message on a terminal: every control byte (NUL, escape, line ends, tab, DEL) as
// \xNN, so that nothing read from a file or a name can cut a message or drive the terminal.
std::string Printable(std::string_view text);
// A whole decimal number in [low, high] into `value`: an optional sign (+, or - where the range
// goes below 0) and one or more digits, nothing before or after, no blanks; false (value
// untouched) for anything else. Every number of the command line and of csv fields reads so.
bool ParseWholeNumber(const std::string& text, int64_t low, int64_t high, int64_t& value);
// The same with tabs kept as they are, for source lines in a listing, which keep their layout.
std::string PrintableKeepingTabs(std::string_view text);

}  // namespace platform
