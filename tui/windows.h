#pragma once
// Pop-up windows on the text screen, saved and restored on a stack of at most eight levels.
#include <cstdint>
#include <string>

namespace tui {

// Where the text screen memory lies: 0xB000 for the monochrome mode 7, 0xB800 otherwise.
extern uint16_t VideoBase;
extern int8_t WindowLevel;  // open windows, 0 to 8

// Window settings, used at every push; callers may change them.
extern uint8_t WindowForeground;
extern uint8_t WindowBackground;
extern uint8_t WindowIntensity;
extern std::string WindowTitle;  // written by the next OpenWindow, which then empties it

void InitWindows();  // empties the stack and detects the video mode
void DetectVideo();

// Saves the rectangle (column x, row y from 1; w columns, h rows) and blanks it in the window
// colours; the cursor goes to (x, y). Levels 6 to 8 save nothing. A ninth level ends the program
// with "too many push".
void PushWindow(uint8_t x, uint8_t y, uint8_t w, uint8_t h);
// Puts back the most recent window and the attribute current before it. Nothing when none is open.
void PopWindow();
// PushWindow, a frame of `style` on its border and WindowTitle centred in the top edge; the cursor
// goes to the first cell inside.
void OpenWindow(uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint8_t style);

}  // namespace tui
