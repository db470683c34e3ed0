#pragma once
// The status line (messages, the menu bar with hot keys, the numeric prompt), the one-line field
// editor, frames, colours and the cursor shape, all through the text output.
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace tui {

// A set of 8-bit key codes.
using CharSet = std::bitset<256>;
CharSet CharSetOf(std::string_view characters);

// The state of the status line and the field editor, one for the program: settings that callers
// may change, and the editor's mode, which lasts from one field to the next.
struct MenusState {
    uint8_t statusRow = 24;        // row of the status line
    uint8_t statusBackground = 1;  // its background colour
    bool insertMode = false;       // the field editor inserts (true) or overwrites; Ins flips it
    uint8_t editForeground = 15;   // colours of a field while it is edited
    uint8_t editBackground = 1;
    uint8_t editIntensity = 1;
};
extern MenusState menus;

// Frame characters, six a style: horizontal, vertical, top-left, top-right, bottom-left,
// bottom-right. Style 1 is a single line, style 2 a double line.
extern const uint8_t FrameStyles[2][6];

// fg above 15 sets the blink bit with fg mod 16; bg mod 8; intensity 0 clears the bright bit,
// 1 sets it, any other value leaves it.
void SetColors(uint8_t fg, uint8_t bg, uint8_t intensity);
void WriteAt(uint8_t x, uint8_t y, std::string_view s);
void DrawFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t style);
void SetCursorShape(uint16_t shape);

// Shows s centred on the status line; "!" is not shown and makes the next character bright.
void ShowStatus(std::string_view s);
// Shows a menu line and waits for a key it accepts: Enter, Esc, the cursor keys, F1 to F10 and
// its hot keys (capitals, and any character after "!"; "@" before a capital makes it plain).
// Returns the key as typed.
uint8_t MenuBar(std::string_view s);
// Edits s in a field of `width` columns at (x, y) and returns the key that ended the editing:
// Enter, Esc, Up or Down. An empty `allowed` allows every printable character. On return s is
// exactly `width` characters long.
uint8_t EditLine(std::string& s, const CharSet& allowed, uint8_t x, uint8_t y, int16_t width);
// Asks for a number on the status line. Not a number, or outside 32 bits: 0; otherwise narrowed to
// 16 bits.
int32_t AskNumber(std::string_view prompt, int32_t initial);

}  // namespace tui
