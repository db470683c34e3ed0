#include "platform/screen.h"

#include <algorithm>

namespace platform {

namespace {

uint16_t memory[ScreenColumns * ScreenRows];
// The screen a program finds at start: blanks in light grey on black.
const bool blankAtStart =
    (std::fill(std::begin(memory), std::end(memory), MakeCell(' ', 0x07)), true);
int cursorX = 1;
int cursorY = 1;
uint8_t textAttr = 0x07;
uint16_t cursorShape = CursorNormal;
uint8_t videoMode = 3;

void Nothing() {}
const ScreenBackend noScreen = {Nothing, Nothing, Nothing, Nothing, Nothing};
const ScreenBackend* backend = &noScreen;

uint16_t Blank() {
    return MakeCell(' ', textAttr);
}

void ScrollUp() {
    std::copy(memory + ScreenColumns, memory + ScreenColumns * ScreenRows, memory);
    std::fill(memory + ScreenColumns * (ScreenRows - 1), memory + ScreenColumns * ScreenRows,
              Blank());
}

void LineFeed() {
    if (cursorY < ScreenRows)
        ++cursorY;
    else
        ScrollUp();
}

void Put(uint8_t c) {
    switch (c) {
        case '\r':
            cursorX = 1;
            return;
        case '\n':
            LineFeed();
            return;
        case '\b':
            if (cursorX > 1) --cursorX;
            return;
        case '\a':
            backend->ring();
            return;
        default:
            break;
    }
    memory[(cursorY - 1) * ScreenColumns + (cursorX - 1)] = MakeCell(c, textAttr);
    if (++cursorX > ScreenColumns) {
        cursorX = 1;
        LineFeed();
    }
}

}  // namespace

uint16_t* ScreenMemory() {
    return memory;
}

uint16_t ScreenCell(int column, int row) {
    if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return 0;
    return memory[(row - 1) * ScreenColumns + (column - 1)];
}

void GotoXY(int column, int row) {
    if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
    cursorX = column;
    cursorY = row;
    backend->changed();
}

int WhereX() {
    return cursorX;
}
int WhereY() {
    return cursorY;
}
uint8_t TextAttr() {
    return textAttr;
}
void SetTextAttr(uint8_t attribute) {
    textAttr = attribute;
}

void WriteText(std::string_view text) {
    for (char c : text)
        Put(static_cast<uint8_t>(c));
    backend->changed();
}

void WriteChar(uint8_t character) {
    Put(character);
    backend->changed();
}

void WriteLine(std::string_view text) {
    for (char c : text)
        Put(static_cast<uint8_t>(c));
    Put('\r');
    Put('\n');
    backend->changed();
}

void ClearScreen() {
    std::fill(std::begin(memory), std::end(memory), Blank());
    cursorX = 1;
    cursorY = 1;
    backend->changed();
}

void ClearToEndOfRow() {
    uint16_t* row = memory + (cursorY - 1) * ScreenColumns;
    std::fill(row + (cursorX - 1), row + ScreenColumns, Blank());
    backend->changed();
}

void SetCursorShape(uint16_t shape) {
    cursorShape = shape;
    backend->changed();
}

uint16_t CursorShape() {
    return cursorShape;
}
uint8_t VideoMode() {
    return videoMode;
}
void SetVideoMode(uint8_t mode) {
    videoMode = mode;
}

void ResetScreen() {
    textAttr = 0x07;
    cursorShape = CursorNormal;
    ClearScreen();
}

void UseScreen(const ScreenBackend* screen) {
    backend = screen != nullptr ? screen : &noScreen;
}

void ScreenChanged() {
    backend->changed();
}
void PresentScreen() {
    backend->present();
}
namespace {
ChildPause childPause = nullptr;
}  // namespace

void UseChildPause(ChildPause pause) {
    childPause = pause;
}
bool PauseAfterChild(std::string_view prompt) {
    return childPause != nullptr && childPause(prompt);
}

void SuspendScreen() {
    backend->suspend();
}
void ResumeScreen() {
    backend->resume();
}

}  // namespace platform
