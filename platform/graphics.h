#pragma once
// The graphics screen: a 640 x 480 frame of 16-colour indices in the PC palette, drawn with the
// few operations of a BGI-style library. The frame lives here; a backend (SDL window, memory for
// tests) only shows it. Drawing never fails: whatever falls outside the frame is cut off.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr int16_t FrameWidth = 640;
constexpr int16_t FrameHeight = 480;

enum Colors : uint8_t {
    Black = 0,
    Blue = 1,
    Green = 2,
    Cyan = 3,
    Red = 4,
    Magenta = 5,
    Brown = 6,
    LightGray = 7,
    DarkGray = 8,
    LightBlue = 9,
    LightGreen = 10,
    LightCyan = 11,
    LightRed = 12,
    LightMagenta = 13,
    Yellow = 14,
    White = 15,
};

// The standard PC palette as 0xRRGGBB, indexed by colour.
extern const uint32_t Palette[16];

// Results of InitGraph.
enum GraphResult : int16_t {
    GrOk = 0,
    GrNotDetected = -2,  // no graphics backend could start (no display, no window system)
};

enum FillPattern : int16_t {
    EmptyFill = 0,  // the background colour, black
    SolidFill = 1,  // the fill colour
};

// Horizontal justification: x is the text's left end, its centre, or the column just right of it.
enum HorizontalJustify : int16_t { LeftText = 0, CenterText = 1, RightText = 2 };
// Vertical justification: y is the row just below the text (its bottom line), or its top row.
enum VerticalJustify : int16_t { BottomText = 0, TopText = 2 };

constexpr int16_t CharWidth = 8;
constexpr int16_t CharHeight = 8;

// Enters graphics mode: starts the backend (reusing its window when it has one), clears the frame
// and resets colour, fill and justification. Returns GrOk, or GrNotDetected when it cannot start.
int16_t InitGraph();
// Leaves graphics mode. The backend keeps its window so that entering again does not flash.
void CloseGraph();
bool GraphicsActive();

// Colours are taken modulo 16, as by a 4-plane adapter.
void SetColor(uint8_t color);
uint8_t GetColor();
void PutPixel(int16_t x, int16_t y, uint8_t color);
uint8_t GetPixel(int16_t x, int16_t y);  // 0 outside the frame
// Both end points are drawn, in the current colour.
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Rectangle(int16_t left, int16_t top, int16_t right, int16_t bottom);
void SetFillStyle(FillPattern pattern, uint8_t color);
// The filled area between both corners, inclusive, without an outline.
void Bar(int16_t left, int16_t top, int16_t right, int16_t bottom);
void SetTextJustify(HorizontalJustify horizontal, VerticalJustify vertical);
// Text in the 8 x 8 font, size 1, horizontal, in the current colour; the background shows through.
// A character that does not fit whole between the left and right edges is left out.
void OutTextXY(int16_t x, int16_t y, std::string_view text);
int16_t TextWidth(std::string_view text);
void ClearDevice();

// The window's title (the program and the two warriors, say); kept for windows opened later.
void SetGraphicsTitle(std::string_view title);
// Hides the window while the program waits in text mode; InitGraph shows it again.
void HideGraphicsWindow();
// Closes the window for good, at program end.
void ShutdownGraphics();

// The frame, row by row, FrameWidth indices per row.
const uint8_t* FramePixels();
// Whether the frame changed since the last TakeFrameChanged; clears the flag.
bool TakeFrameChanged();

// One way of showing the frame. Every function is called on the program's only thread.
struct GraphicsBackend {
    bool (*open)();     // show the frame; false: cannot
    void (*close)();    // graphics mode left: keep the window
    void (*present)();  // show the frame now if it changed
    void (*hide)();     // hide the window
    void (*setTitle)(const char* title);
    void (*shutdown)();  // close for good
};

void UseGraphics(const GraphicsBackend* backend);  // nullptr: no graphics at all
const char* GraphicsTitle();
// Why the last InitGraph failed, in words for the user ("No available video device"); a backend
// sets it before its open reports failure.
void SetGraphicsError(std::string_view why);
const std::string& GraphicsError();

// Where a frame scaled by a whole factor sits, centred, in a window of the given size.
struct FrameView {
    int x = 0;
    int y = 0;
    int scale = 1;
};
FrameView FitFrame(int windowWidth, int windowHeight);
// A window position mapped to the frame's pixel under it, clamped into the frame.
void WindowToFrame(const FrameView& view, int wx, int wy, int16_t& fx, int16_t& fy);

}  // namespace platform
