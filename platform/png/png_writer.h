#pragma once
// The PNG writer: the graphics frame, or any RGB picture, as a PNG file.
#include <cstdint>
#include <string>

namespace platform {

// The frame in the PC palette as an RGB PNG. False when the file cannot be written; then no file
// is left at `path`.
bool SaveFramePng(const std::string& path);
// width x height pixels of three bytes (red, green, blue), row by row, as a PNG file.
bool WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb);

}  // namespace platform
