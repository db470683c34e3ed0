#pragma once
// Key codes, the key wait and the four string operations every part of the program shares.
#include <cstdint>
#include <string>

#include "platform/strings.h"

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

// The shared string operations live in the platform core, so that the assembler can use them
// without the toolkit; the toolkit's callers keep their tui:: names.
using platform::LowerChar;
using platform::PadRight;
using platform::TrimRight;
using platform::UpperStr;

}  // namespace tui
