#include "platform/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/font8x8.h"

namespace platform {

const uint32_t Palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

uint8_t frame[FrameHeight][FrameWidth];
bool frameChanged = false;

const GraphicsBackend* graphics = nullptr;
bool active = false;
std::string title = "korvex";
std::string graphicsError;

uint8_t drawColor = White;
FillPattern fillPattern = SolidFill;
uint8_t fillColor = White;
HorizontalJustify horizontalJustify = LeftText;
VerticalJustify verticalJustify = TopText;

bool Inside(int x, int y) {
    return x >= 0 && x < FrameWidth && y >= 0 && y < FrameHeight;
}

void Plot(int x, int y, uint8_t color) {
    if (!Inside(x, y)) return;
    frame[y][x] = color;
    frameChanged = true;
}

void ResetDrawingState() {
    drawColor = White;
    fillPattern = SolidFill;
    fillColor = White;
    horizontalJustify = LeftText;
    verticalJustify = TopText;
}

}  // namespace

void UseGraphics(const GraphicsBackend* backend) {
    if (graphics != nullptr && graphics != backend) graphics->shutdown();
    graphics = backend;
    active = false;
    if (graphics != nullptr) graphics->setTitle(title.c_str());
}

int16_t InitGraph() {
    if (graphics == nullptr) graphicsError = "no graphics backend";
    if (graphics == nullptr || !graphics->open()) {
        active = false;
        return GrNotDetected;
    }
    graphicsError.clear();
    active = true;
    ResetDrawingState();
    ClearDevice();
    return GrOk;
}

void CloseGraph() {
    if (!active) return;
    active = false;
    graphics->present();
    graphics->close();
}

bool GraphicsActive() {
    return active;
}

void SetColor(uint8_t color) {
    drawColor = color & 15;
}
uint8_t GetColor() {
    return drawColor;
}

void PutPixel(int16_t x, int16_t y, uint8_t color) {
    Plot(x, y, color & 15);
}

uint8_t GetPixel(int16_t x, int16_t y) {
    return Inside(x, y) ? frame[y][x] : 0;
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // Bresenham over the longer axis, so that every step moves one pixel along it.
    int x = x1, y = y1;
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        Plot(x, y, drawColor);
        if (x == x2 && y == y2) break;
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
    fillPattern = pattern;
    fillColor = color & 15;
}

void Bar(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    const int x1 = std::max<int>(0, std::min(left, right));
    const int x2 = std::min<int>(FrameWidth - 1, std::max(left, right));
    const int y1 = std::max<int>(0, std::min(top, bottom));
    const int y2 = std::min<int>(FrameHeight - 1, std::max(top, bottom));
    if (x1 > x2 || y1 > y2) return;
    const uint8_t color = fillPattern == EmptyFill ? uint8_t{Black} : fillColor;
    for (int y = y1; y <= y2; ++y)
        std::memset(&frame[y][x1], color, x2 - x1 + 1);
    frameChanged = true;
}

void SetTextJustify(HorizontalJustify horizontal, VerticalJustify vertical) {
    horizontalJustify = horizontal;
    verticalJustify = vertical;
}

int16_t TextWidth(std::string_view text) {
    return static_cast<int16_t>(std::min<size_t>(text.size(), 4095) * CharWidth);
}

void OutTextXY(int16_t x, int16_t y, std::string_view text) {
    const int width = TextWidth(text);
    int left = x;
    if (horizontalJustify == CenterText) left -= width / 2;
    if (horizontalJustify == RightText) left -= width;
    const int top = verticalJustify == TopText ? y : y - CharHeight;
    for (size_t i = 0; i < text.size(); ++i) {
        const int cellLeft = left + static_cast<int>(i) * CharWidth;
        if (cellLeft >= FrameWidth) break;
        if (cellLeft < 0 || cellLeft + CharWidth > FrameWidth) continue;
        const uint8_t* glyph = Glyph(static_cast<uint8_t>(text[i]));
        for (int row = 0; row < CharHeight; ++row) {
            for (int column = 0; column < CharWidth; ++column) {
                if (glyph[row] & (0x80 >> column)) Plot(cellLeft + column, top + row, drawColor);
            }
        }
    }
}

void ClearDevice() {
    std::memset(frame, Black, sizeof frame);
    frameChanged = true;
}

void SetGraphicsTitle(std::string_view newTitle) {
    title = newTitle;
    if (graphics != nullptr) graphics->setTitle(title.c_str());
}

const char* GraphicsTitle() {
    return title.c_str();
}

void SetGraphicsError(std::string_view why) {
    graphicsError = why;
}
const std::string& GraphicsError() {
    return graphicsError;
}

void HideGraphicsWindow() {
    if (graphics != nullptr && !active) graphics->hide();
}

void ShutdownGraphics() {
    active = false;
    if (graphics != nullptr) graphics->shutdown();
}

const uint8_t* FramePixels() {
    return &frame[0][0];
}

bool TakeFrameChanged() {
    const bool changed = frameChanged;
    frameChanged = false;
    return changed;
}

FrameView FitFrame(int windowWidth, int windowHeight) {
    FrameView view;
    view.scale = std::max(1, std::min(windowWidth / FrameWidth, windowHeight / FrameHeight));
    view.x = (windowWidth - FrameWidth * view.scale) / 2;
    view.y = (windowHeight - FrameHeight * view.scale) / 2;
    return view;
}

void WindowToFrame(const FrameView& view, int wx, int wy, int16_t& fx, int16_t& fy) {
    auto frameCoordinate = [&](int w, int offset, int limit) {
        return static_cast<int16_t>(std::clamp((w - offset) / view.scale, 0, limit - 1));
    };
    fx = frameCoordinate(wx, view.x, FrameWidth);
    fy = frameCoordinate(wy, view.y, FrameHeight);
}

}  // namespace platform
