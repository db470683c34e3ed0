/*
 * Keeps one text picture in memory and edits it through a cursor, telling a replaceable backend
 * when there is something to show. Text goes byte by byte through Put, which stores cells, moves
 * the cursor and scrolls; the calling writer then reports the change once for the whole text. The
 * cursor stays on the screen because GotoXY refuses positions outside it and Put wraps or scrolls
 * at the edges, and the cell indexes computed from it rely on that without a check of their own.
 */
#include "platform/screen.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

constexpr int ScreenCells = ScreenColumns * ScreenRows;

// The screen a program finds at start: blanks in light grey on black.
constexpr std::array<uint16_t, ScreenCells> BlankScreen() {
    std::array<uint16_t, ScreenCells> cells{};
    cells.fill(MakeCell(' ', 0x07));
    return cells;
}

// Fills each entry of the default backend, so that calls through the backend pointer need no null
// test.
void Nothing() {}
const ScreenBackend noScreen = {Nothing, Nothing, Nothing, Nothing, Nothing};

// The text screen and its output, one for the program.
struct {
    std::array<uint16_t, ScreenCells> memory = BlankScreen();  // see ScreenMemory
    int cursorX = 1;  // where the next character goes, from 1
    int cursorY = 1;
    uint8_t textAttr = 0x07;  // the attribute written characters get
    uint16_t cursorShape = CursorNormal;
    uint8_t videoMode = 3;                     // as the backend reported it
    const ScreenBackend* backend = &noScreen;  // what shows the memory
    ChildPause childPause = nullptr;           // see UseChildPause
} screen;

uint16_t Blank() {
    return MakeCell(' ', screen.textAttr);
}

// Rows 2 to 25 move up one. The ranges overlap, which std::copy allows here because the
// destination starts before the source.
void ScrollUp() {
    std::copy(screen.memory.begin() + ScreenColumns, screen.memory.end(), screen.memory.begin());
    std::fill(screen.memory.end() - ScreenColumns, screen.memory.end(), Blank());
}

// Keeps the column: only a carriage return or a wrap goes back to column 1.
void LineFeed() {
    if (screen.cursorY < ScreenRows)
        ++screen.cursorY;
    else
        ScrollUp();
}

void Put(uint8_t c) {
    switch (c) {
        case '\r':
            screen.cursorX = 1;
            return;
        case '\n':
            LineFeed();
            return;
        case '\b':
            if (screen.cursorX > 1) --screen.cursorX;
            return;
        case '\a':
            // Rings at once, before the writer reports the text around the bell as changed.
            screen.backend->ring();
            return;
        default:
            break;
    }
    screen.memory[(screen.cursorY - 1) * ScreenColumns + (screen.cursorX - 1)] =
        MakeCell(c, screen.textAttr);
    // The wrap comes right after column 80 is filled, so a character at (80, 25), index 24 * 80 +
    // 79 = 1999, scrolls the screen immediately and leaves the cursor at (1, 25).
    if (++screen.cursorX > ScreenColumns) {
        screen.cursorX = 1;
        LineFeed();
    }
}

}  // namespace

uint16_t* ScreenMemory() {
    return screen.memory.data();
}

uint16_t ScreenCell(int column, int row) {
    if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return 0;
    return screen.memory[(row - 1) * ScreenColumns + (column - 1)];
}

void GotoXY(int column, int row) {
    if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
    screen.cursorX = column;
    screen.cursorY = row;
    screen.backend->changed();
}

int WhereX() {
    return screen.cursorX;
}
int WhereY() {
    return screen.cursorY;
}
uint8_t TextAttr() {
    return screen.textAttr;
}
void SetTextAttr(uint8_t attribute) {
    screen.textAttr = attribute;
}

void WriteText(std::string_view text) {
    for (char c : text)
        Put(static_cast<uint8_t>(c));
    screen.backend->changed();
}

void WriteChar(uint8_t character) {
    Put(character);
    screen.backend->changed();
}

void WriteLine(std::string_view text) {
    for (char c : text)
        Put(static_cast<uint8_t>(c));
    Put('\r');
    Put('\n');
    screen.backend->changed();
}

void ClearScreen() {
    screen.memory.fill(Blank());
    screen.cursorX = 1;
    screen.cursorY = 1;
    screen.backend->changed();
}

void ClearToEndOfRow() {
    uint16_t* row = screen.memory.data() + (screen.cursorY - 1) * ScreenColumns;
    // With the cursor at (71, 3) this blanks indexes 230 to 239, ten cells including the cursor's
    // own.
    std::fill(row + (screen.cursorX - 1), row + ScreenColumns, Blank());
    screen.backend->changed();
}

void SetCursorShape(uint16_t shape) {
    screen.cursorShape = shape;
    screen.backend->changed();
}

uint16_t CursorShape() {
    return screen.cursorShape;
}
uint8_t VideoMode() {
    return screen.videoMode;
}
void SetVideoMode(uint8_t mode) {
    screen.videoMode = mode;
}

void ResetScreen() {
    // Set before ClearScreen, which blanks in the current attribute and reports the change for all
    // three settings.
    screen.textAttr = 0x07;
    screen.cursorShape = CursorNormal;
    ClearScreen();
}

void UseScreen(const ScreenBackend* backend) {
    // Only the pointer is kept, so the backend must outlive its use here.
    screen.backend = backend != nullptr ? backend : &noScreen;
}

void ScreenChanged() {
    screen.backend->changed();
}
void PresentScreen() {
    screen.backend->present();
}
void UseChildPause(ChildPause pause) {
    screen.childPause = pause;
}
bool PauseAfterChild(std::string_view prompt) {
    return screen.childPause != nullptr && screen.childPause(prompt);
}

void SuspendScreen() {
    screen.backend->suspend();
}
void ResumeScreen() {
    screen.backend->resume();
}

}  // namespace platform
