#pragma once
// The graphics frame kept in memory only, for tests and headless runs, and the PNG writer that
// saves a frame (also for screenshots of the window).
#include <cstdint>
#include <string>

namespace platform {

// What the program asked of the window it does not have.
struct VirtualGraphicsLog {
    int opens = 0;
    int closes = 0;
    int hides = 0;
    int shutdowns = 0;
    bool shown = false;  // between an open and a close or hide
    std::string title;
};

// Installs the in-memory backend; with `available` false, InitGraph fails as with no display.
void UseVirtualGraphics(bool available = true);
const VirtualGraphicsLog& VirtualGraphics();

// The frame in the PC palette as an RGB PNG. False when the file cannot be written; then no file
// is left at `path`.
bool SaveFramePng(const std::string& path);
// width x height pixels of three bytes (red, green, blue), row by row, as a PNG file.
bool WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb);

}  // namespace platform
