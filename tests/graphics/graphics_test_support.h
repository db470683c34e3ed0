#pragma once
// A fresh in-memory graphics screen per test, and pictures of frame regions as text.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics.h"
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

class GraphicsScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::UseVirtualGraphics();
        ASSERT_EQ(platform::InitGraph(), platform::GrOk);
    }
    void TearDown() override { platform::UseGraphics(nullptr); }
};

}  // namespace graphicstest
