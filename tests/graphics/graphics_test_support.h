#pragma once
// A fresh in-memory graphics screen per test, pictures of frame regions as text, and PNG files
// read back.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/png/png_writer.h"
#include "platform/virtual/frame.h"

namespace graphicstest {

// One character a pixel: '.' for black, the colour's hex digit otherwise; rows end with '\n'.
inline std::string Picture(int left, int top, int width, int height) {
    std::string picture;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const uint8_t color = platform::GetPixel(x, y);
            picture += color == 0 ? '.' : "0123456789ABCDEF"[color];
        }
        picture += '\n';
    }
    return picture;
}

// Joins rows given one per argument, for pictures written as art in the tests.
template <typename... Rows>
std::string Art(Rows... rows) {
    return ((std::string(rows) + '\n') + ...);
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int x, int y) const {  // as 0xRRGGBB
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
};

inline bool ReadPng(const std::string& path, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    image.width = png.width;
    image.height = png.height;
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

class GraphicsScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::UseVirtualGraphics();
        ASSERT_EQ(platform::InitGraph(), platform::GrOk);
    }
    void TearDown() override { platform::UseGraphics(nullptr); }
};

}  // namespace graphicstest
