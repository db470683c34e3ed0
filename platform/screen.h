#pragma once
// The PC text screen: 80 x 25 cells of screen memory and a CRT-style text output on top of it.
// The screen memory is the one place the picture lives; a backend (terminal, virtual) shows it.
#include <cstdint>
#include <string_view>

namespace platform {

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;

// A cell: the character code in the low byte, the attribute in the high byte.
constexpr uint16_t MakeCell(uint8_t character, uint8_t attribute) {
    return static_cast<uint16_t>(character | (attribute << 8));
}
constexpr uint8_t CellCharacter(uint16_t cell) {
    return static_cast<uint8_t>(cell & 0xFF);
}
constexpr uint8_t CellAttribute(uint16_t cell) {
    return static_cast<uint8_t>(cell >> 8);
}

// The screen memory, row after row from the top: cell (column c, row r), both from 1, is at
// index (r - 1) * 80 + (c - 1). Writers that go around the text output call ScreenChanged.
uint16_t* ScreenMemory();
uint16_t ScreenCell(int column, int row);  // 0 outside the screen

// Cursor shapes for SetCursorShape: first scan line in the high byte, last in the low byte.
constexpr uint16_t CursorNormal = 0x0607;
constexpr uint16_t CursorInsert = 0x0507;
constexpr uint16_t CursorHidden = 0x2000;

// The text output. Positions are 1-based; GotoXY outside the screen is ignored.
void GotoXY(int column, int row);
int WhereX();
int WhereY();
uint8_t TextAttr();
void SetTextAttr(uint8_t attribute);
// Writes at the cursor in the current attribute, wrapping at column 80 and scrolling up at the
// bottom. Carriage return, line feed, backspace and bell act as on the PC; other codes are glyphs.
void WriteText(std::string_view text);
void WriteChar(uint8_t character);
void WriteLine(std::string_view text = {});  // text, then carriage return and line feed
void ClearScreen();                          // blanks in the current attribute, cursor to (1, 1)
void ClearToEndOfRow();                      // from the cursor; the cursor stays

// The video service: the cursor shape and the current video mode (3 colour text, 7 monochrome).
void SetCursorShape(uint16_t shape);
uint16_t CursorShape();
uint8_t VideoMode();
void SetVideoMode(uint8_t mode);  // what the backend reports; the screen memory stays the same

// Blanks the screen in attribute 0x07, cursor to (1, 1), normal cursor: the state at start.
void ResetScreen();

// What shows the screen memory. Chosen once at start; by default nothing shows it.
struct ScreenBackend {
    void (*changed)();  // the screen memory, cursor or cursor shape changed: show it soon
    void (*present)();  // show it now: the program is about to wait
    void (*suspend)();  // hand the terminal to a child program
    void (*resume)();   // take it back and show the screen again
    void (*ring)();     // a bell character was written
};
void UseScreen(const ScreenBackend* backend);  // nullptr: nothing shows the screen

void ScreenChanged();
void PresentScreen();
// Around a child program that uses the terminal (an editor, a command).
void SuspendScreen();
void ResumeScreen();

// While the screen is suspended: shows `prompt` on the terminal that the child used and waits for
// a key there, so that the child's last output can be read before the screen comes back. A
// backend that hands over a real terminal installs it; false when none is installed (the caller
// then waits on its own screen).
using ChildPause = bool (*)(std::string_view prompt);
void UseChildPause(ChildPause pause);  // nullptr: no pause
bool PauseAfterChild(std::string_view prompt);

}  // namespace platform
