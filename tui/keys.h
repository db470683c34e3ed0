#pragma once
// Key codes and the four string operations every part of the program shares.
#include <cstdint>
#include <string>

namespace tui {

// One-byte key codes: an ordinary key is its character, an extended key 128 + its second code.
enum KeyCode : uint8_t {
    KeyBackspace = 8,
    KeyEnter = 13,
    KeyEsc = 27,
    KeyF1 = 187,
    KeyF2 = 188,
    KeyF3 = 189,
    KeyF4 = 190,
    KeyF5 = 191,
    KeyF6 = 192,
    KeyF7 = 193,
    KeyF8 = 194,
    KeyF9 = 195,
    KeyF10 = 196,
    KeyHome = 199,
    KeyUp = 200,
    KeyPgUp = 201,
    KeyLeft = 203,
    KeyRight = 205,
    KeyEnd = 207,
    KeyDown = 208,
    KeyPgDn = 209,
    KeyIns = 210,
    KeyDel = 211,
};

// Waits for one key and returns its code; extended keys whose second code is above 127 are dropped.
uint8_t GetKey();

// Makes s exactly n characters long: blanks appended, or cut. n outside 0..255 is taken as 0 / 255.
void PadRight(std::string& s, int16_t n);
// s without its trailing blanks (tabs stay).
std::string TrimRight(const std::string& s);
// A..Z to a..z; every other code unchanged.
uint8_t LowerChar(uint8_t c);
// a..z to A..Z; every other character unchanged.
std::string UpperStr(const std::string& s);

}  // namespace tui
