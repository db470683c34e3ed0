#pragma once
// Pop-up windows on the text screen, saved and restored on a stack of at most eight levels.
#include <cstdint>
#include <string>
#include <vector>

namespace tui {

constexpr int MaxWindowLevels = 8;
constexpr int SavedWindowLevels = 5;  // the deeper levels save nothing

// The window stack, one for the program: the settings used at every push, which callers may
// change, and the stack itself, which only the push and the pop change.
struct WindowState {
    // Where the text screen memory lies: 0xB000 for the monochrome mode 7, 0xB800 otherwise.
    uint16_t videoBase = 0xB800;
    int8_t level = 0;  // open windows, 0 to 8

    uint8_t foreground = 15;
    uint8_t background = 1;
    uint8_t intensity = 0;
    std::string title;  // written by the next OpenWindow, which then empties it

    // The attribute current before each level was pushed, to be put back by its pop.
    uint8_t levelAttribute[MaxWindowLevels + 1] = {};
    // What each saved level covered: four header words (x, y, w, h), then the cells column by
    // column.
    std::vector<uint16_t> savedRect[SavedWindowLevels + 1];
};
extern WindowState windows;

void InitWindows();  // empties the stack and detects the video mode
void DetectVideo();

// Saves the rectangle (column x, row y from 1; w columns, h rows) and blanks it in the window
// colours; the cursor goes to (x, y). Levels 6 to 8 save nothing. A ninth level ends the program
// with "too many push".
void PushWindow(uint8_t x, uint8_t y, uint8_t w, uint8_t h);
// Puts back the most recent window and the attribute current before it. Nothing when none is open.
void PopWindow();
// PushWindow, a frame of `style` on its border and windows.title centred in the top edge; the
// cursor goes to the first cell inside.
void OpenWindow(uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint8_t style);

}  // namespace tui
