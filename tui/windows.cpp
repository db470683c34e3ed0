/*
 * Keeps pop-up windows on a stack: a push stores the current attribute and the covered cells, and
 * a pop writes them back and releases the cells. windows.level indexes both stores, so pushes and
 * pops must pair up, latest first. Callers set the colours and the title in the shared state
 * beforehand, since opening a window reads them from there.
 */
#include "tui/windows.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/runtime_error.h"
#include "platform/screen.h"
#include "tui/menus.h"

namespace tui {

WindowState windows;

namespace {

// The screen memory of the current video mode; cells off the screen are neither read nor written.
uint16_t* Cell(int column, int row) {
    if (column < 1 || column > platform::ScreenColumns || row < 1 || row > platform::ScreenRows)
        return nullptr;
    return platform::ScreenMemory() + (row - 1) * platform::ScreenColumns + (column - 1);
}

[[noreturn]] void TooManyPush() {
    platform::WriteText("too many push");
    platform::PresentScreen();
    platform::RunExitCleanups();
    // The screen is gone with the terminal: the message stays readable on standard error.
    std::fprintf(stderr, "too many push\n");
    std::exit(0);
}

}  // namespace

void DetectVideo() {
    windows.videoBase = platform::VideoMode() == 7 ? 0xB000 : 0xB800;
}

void InitWindows() {
    windows.level = 0;
    DetectVideo();
}

void PushWindow(uint8_t x, uint8_t y, uint8_t w, uint8_t h) {
    ++windows.level;
    if (windows.level > MaxWindowLevels) TooManyPush();
    // Must precede SetColors, which changes the attribute being saved.
    windows.levelAttribute[windows.level] = platform::TextAttr();
    SetColors(windows.foreground, windows.background, windows.intensity);
    // Deeper levels get the new colours, but their area is not blanked and the cursor stays where
    // it was.
    if (windows.level > SavedWindowLevels) return;
    std::vector<uint16_t>& rect = windows.savedRect[windows.level];
    try {
        rect.assign(4 + static_cast<size_t>(w) * h, 0);
    } catch (const std::bad_alloc&) {
        platform::RuntimeError(platform::HeapOverflow, "Heap overflow", "");
    }
    rect[0] = x;
    rect[1] = y;
    rect[2] = w;
    rect[3] = h;
    uint16_t blank = platform::MakeCell(' ', platform::TextAttr());
    size_t next = 4;
    for (int c = x; c < x + w; ++c) {
        // next also advances for cells off the screen, so each cell keeps its slot and PopWindow,
        // walking in the same order, finds it.
        for (int r = y; r < y + h; ++r, ++next) {
            if (uint16_t* cell = Cell(c, r)) {
                rect[next] = *cell;
                *cell = blank;
            }
        }
    }
    platform::GotoXY(x, y);
    platform::ScreenChanged();
}

void PopWindow() {
    if (windows.level < 1) return;
    if (windows.level <= SavedWindowLevels) {
        std::vector<uint16_t>& rect = windows.savedRect[windows.level];
        int x = rect[0], y = rect[1], w = rect[2], h = rect[3];
        size_t next = 4;
        for (int c = x; c < x + w; ++c)
            for (int r = y; r < y + h; ++r, ++next)
                if (uint16_t* cell = Cell(c, r)) *cell = rect[next];
        std::vector<uint16_t>().swap(rect);
        platform::ScreenChanged();
    }
    // Done for the levels without saved cells too, because their push also changed the colours.
    platform::SetTextAttr(windows.levelAttribute[windows.level]);
    --windows.level;
}

void OpenWindow(uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint8_t style) {
    PushWindow(x, y, w, h);
    DrawFrame(x, y, static_cast<uint8_t>(x + w - 1), static_cast<uint8_t>(y + h - 1), style);
    int length = static_cast<int>(windows.title.size());
    std::string title = windows.title;
    // For the title "File name" in a window of 40 columns at x = 5 this gives 5 + 31 / 2 = 20.
    int column = x + (w - length) / 2;
    // A title wider than the window keeps its end (for a path: the pattern) from the left edge on.
    if (length > w) {
        title = title.substr(static_cast<size_t>(length - w));
        column = x;
    }
    platform::GotoXY(column, y);
    platform::WriteText(title);
    platform::GotoXY(x + 1, y + 1);
    // Emptied so that a later window opened without a title does not repeat this one.
    windows.title.clear();
}

}  // namespace tui
