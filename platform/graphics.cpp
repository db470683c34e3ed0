/*
 * Draws into one frame in memory, a palette index per pixel, and leaves showing it to an installed
 * backend. UseGraphics installs the backend, InitGraph opens it and resets the drawing state, and
 * CloseGraph presents the last frame and closes it. The drawing functions check neither backend
 * nor active, so they work on the frame at any time. They set frameChanged, which TakeFrameChanged
 * reads and resets. The shared state has no lock, so drawing and taking belong on one thread.
 */
#include "platform/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/font8x8.h"

namespace platform {

// Packed as 0xRRGGBB in the order of the PC's sixteen colors; the bytes of the frame are indexes
// into it.
const uint32_t Palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

// What the drawing operations use, as InitGraph sets it.
struct DrawingState {
    uint8_t color = White;  // of lines, rectangles and text
    FillPattern fillPattern = SolidFill;
    uint8_t fillColor = White;
    HorizontalJustify horizontalJustify = LeftText;
    VerticalJustify verticalJustify = TopText;
};

// The graphics screen, one for the program.
struct {
    uint8_t frame[FrameHeight][FrameWidth];    // see FramePixels; black (zero) at start
    bool frameChanged = false;                 // see TakeFrameChanged
    const GraphicsBackend* backend = nullptr;  // what shows the frame; none until installed
    bool active = false;                       // between InitGraph and CloseGraph
    std::string title = "korvex";              // of the window, kept while none is open
    std::string error;                         // why the last InitGraph failed
    DrawingState drawing;
} graphics;

bool Inside(int x, int y) {
    return x >= 0 && x < FrameWidth && y >= 0 && y < FrameHeight;
}

// Clips each pixel by itself, so lines and glyphs may reach outside the frame without writing past
// the array.
void Plot(int x, int y, uint8_t color) {
    if (!Inside(x, y)) return;
    graphics.frame[y][x] = color;
    graphics.frameChanged = true;
}

}  // namespace

// The backend is kept by pointer and must outlive its use here. A different backend shuts the old
// one down; in either case active is reset, so InitGraph must be called again before CloseGraph
// has any effect.
void UseGraphics(const GraphicsBackend* backend) {
    if (graphics.backend != nullptr && graphics.backend != backend) graphics.backend->shutdown();
    graphics.backend = backend;
    graphics.active = false;
    if (graphics.backend != nullptr) graphics.backend->setTitle(graphics.title.c_str());
}

int16_t InitGraph() {
    if (graphics.backend == nullptr) graphics.error = "no graphics backend";
    // When open fails, the error text is left alone, so a reason given through SetGraphicsError
    // during the call stays readable.
    if (graphics.backend == nullptr || !graphics.backend->open()) {
        graphics.active = false;
        return GrNotDetected;
    }
    graphics.error.clear();
    graphics.active = true;
    graphics.drawing = DrawingState{};
    ClearDevice();
    return GrOk;
}

void CloseGraph() {
    // While active is true a backend is installed, so the calls below need no null check.
    if (!graphics.active) return;
    graphics.active = false;
    graphics.backend->present();
    graphics.backend->close();
}

bool GraphicsActive() {
    return graphics.active;
}

void SetColor(uint8_t color) {
    // Masking keeps the color a valid palette index: 17 becomes 1.
    graphics.drawing.color = color & 15;
}
uint8_t GetColor() {
    return graphics.drawing.color;
}

void PutPixel(int16_t x, int16_t y, uint8_t color) {
    Plot(x, y, color & 15);
}

uint8_t GetPixel(int16_t x, int16_t y) {
    // Outside the frame the answer is 0, the same as for a black pixel.
    return Inside(x, y) ? graphics.frame[y][x] : 0;
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // Bresenham over the longer axis, so that every step moves one pixel along it.
    int x = x1, y = y1;
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        Plot(x, y, graphics.drawing.color);
        if (x == x2 && y == y2) break;
        // Both tests use this one value, so a step can move along both axes. From (0,0) to (3,1)
        // the error starts at 2 and the pixels are (0,0), (1,0), (2,1) and (3,1).
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void Rectangle(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    Line(left, top, right, top);
    Line(right, top, right, bottom);
    Line(right, bottom, left, bottom);
    Line(left, bottom, left, top);
}

void SetFillStyle(FillPattern pattern, uint8_t color) {
    graphics.drawing.fillPattern = pattern;
    graphics.drawing.fillColor = color & 15;
}

void Bar(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    // The corners may come in any order and both edges are included; clamping happens once here
    // because the rows are filled without Plot.
    const int x1 = std::max<int>(0, std::min(left, right));
    const int x2 = std::min<int>(FrameWidth - 1, std::max(left, right));
    const int y1 = std::max<int>(0, std::min(top, bottom));
    const int y2 = std::min<int>(FrameHeight - 1, std::max(top, bottom));
    // A bar wholly outside leaves a start beyond its end, which would give memset a wrong length.
    if (x1 > x2 || y1 > y2) return;
    const uint8_t color =
        graphics.drawing.fillPattern == EmptyFill ? uint8_t{Black} : graphics.drawing.fillColor;
    for (int y = y1; y <= y2; ++y)
        std::memset(&graphics.frame[y][x1], color, x2 - x1 + 1);
    graphics.frameChanged = true;
}

void SetTextJustify(HorizontalJustify horizontal, VerticalJustify vertical) {
    graphics.drawing.horizontalJustify = horizontal;
    graphics.drawing.verticalJustify = vertical;
}

int16_t TextWidth(std::string_view text) {
    // With cells 8 pixels wide, 4095 characters make 32760, which still fits int16_t.
    return static_cast<int16_t>(std::min<size_t>(text.size(), 4095) * CharWidth);
}

void OutTextXY(int16_t x, int16_t y, std::string_view text) {
    const int width = TextWidth(text);
    int left = x;
    if (graphics.drawing.horizontalJustify == CenterText) left -= width / 2;
    if (graphics.drawing.horizontalJustify == RightText) left -= width;
    // Without TopText the text stands above y, its last row at y - 1.
    const int top = graphics.drawing.verticalJustify == TopText ? y : y - CharHeight;
    for (size_t i = 0; i < text.size(); ++i) {
        const int cellLeft = left + static_cast<int>(i) * CharWidth;
        if (cellLeft >= FrameWidth) break;
        // Only whole cells are drawn sideways. Cells left of the frame are skipped, not ended on,
        // since later ones may be inside; rows above or below are clipped by Plot.
        if (cellLeft < 0 || cellLeft + CharWidth > FrameWidth) continue;
        const uint8_t* glyph = Glyph(static_cast<uint8_t>(text[i]));
        for (int row = 0; row < CharHeight; ++row) {
            for (int column = 0; column < CharWidth; ++column) {
                // Only set bits are plotted, so what lies behind the text stays visible.
                if (glyph[row] & (0x80 >> column))
                    Plot(cellLeft + column, top + row, graphics.drawing.color);
            }
        }
    }
}

void ClearDevice() {
    std::memset(graphics.frame, Black, sizeof graphics.frame);
    graphics.frameChanged = true;
}

void SetGraphicsTitle(std::string_view newTitle) {
    graphics.title = newTitle;
    if (graphics.backend != nullptr) graphics.backend->setTitle(graphics.title.c_str());
}

// The pointer is valid only until the next SetGraphicsTitle.
const char* GraphicsTitle() {
    return graphics.title.c_str();
}

void SetGraphicsError(std::string_view why) {
    graphics.error = why;
}
const std::string& GraphicsError() {
    return graphics.error;
}

void HideGraphicsWindow() {
    if (graphics.backend != nullptr && !graphics.active) graphics.backend->hide();
}

// The backend stays installed, so a later UseGraphics with another one calls its shutdown again.
void ShutdownGraphics() {
    graphics.active = false;
    if (graphics.backend != nullptr) graphics.backend->shutdown();
}

const uint8_t* FramePixels() {
    return &graphics.frame[0][0];
}

bool TakeFrameChanged() {
    const bool changed = graphics.frameChanged;
    graphics.frameChanged = false;
    return changed;
}

FrameView FitFrame(int windowWidth, int windowHeight) {
    FrameView view;
    // The largest whole factor that fits both ways: a window 2.9 frames wide and 2.2 high gets 2.
    // A window smaller than the frame keeps 1, and the offsets turn negative, cropping the frame
    // evenly.
    view.scale = std::max(1, std::min(windowWidth / FrameWidth, windowHeight / FrameHeight));
    view.x = (windowWidth - FrameWidth * view.scale) / 2;
    view.y = (windowHeight - FrameHeight * view.scale) / 2;
    return view;
}

void WindowToFrame(const FrameView& view, int wx, int wy, int16_t& fx, int16_t& fy) {
    auto frameCoordinate = [&](int w, int offset, int limit) {
        // Points on the border go to the nearest edge pixel. With offset 10 and scale 2, 15 gives
        // 2 and 4 gives -3, clamped to 0.
        return static_cast<int16_t>(std::clamp((w - offset) / view.scale, 0, limit - 1));
    };
    fx = frameCoordinate(wx, view.x, FrameWidth);
    fy = frameCoordinate(wy, view.y, FrameHeight);
}

}  // namespace platform
