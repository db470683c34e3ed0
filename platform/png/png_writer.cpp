// PNG files of the graphics frame, for pictures of the battle screen and for tests.
#include "platform/png/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/graphics.h"

namespace platform {

namespace {

// The whole encoding in one function, because libpng reports errors by longjmp to its caller.
bool Encode(FILE* file, int width, int height, const uint8_t* rgb) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(rgb + static_cast<size_t>(y) * width * 3));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb) {
    // Written beside the target and renamed, so that a failure never leaves half a picture.
    const std::string partial = path + ".part";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) return false;
    const bool encoded = Encode(file, width, height, rgb);
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

bool SaveFramePng(const std::string& path) {
    std::vector<uint8_t> rgb(static_cast<size_t>(FrameWidth) * FrameHeight * 3);
    const uint8_t* pixels = FramePixels();
    for (size_t i = 0; i < static_cast<size_t>(FrameWidth) * FrameHeight; ++i) {
        const uint32_t color = Palette[pixels[i] & 15];
        rgb[i * 3] = color >> 16;
        rgb[i * 3 + 1] = (color >> 8) & 0xFF;
        rgb[i * 3 + 2] = color & 0xFF;
    }
    return WritePngRgb(path, FrameWidth, FrameHeight, rgb.data());
}

}  // namespace platform
