#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <vector>

#include "tests/graphics/graphics_test_support.h"
#include "tests/support/run_program.h"

namespace platform {
namespace {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
};

bool ReadPng(const std::string& path, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    image.width = png.width;
    image.height = png.height;
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

using FramePngTest = graphicstest::GraphicsScreen;

TEST_F(FramePngTest, SavedFrameReadsBackPixelForPixel) {
    for (int color = 0; color < 16; ++color) {
        SetFillStyle(SolidFill, color);
        Bar(color * 40, 0, color * 40 + 39, 479);
    }
    SetColor(White);
    Line(0, 479, 639, 0);
    PutPixel(0, 0, LightRed);
    testsupport::TempDir dir;
    ASSERT_TRUE(SaveFramePng(dir.File("frame.png")));

    Image image;
    ASSERT_TRUE(ReadPng(dir.File("frame.png"), image));
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    int differences = 0;
    for (int y = 0; y < FrameHeight; ++y) {
        for (int x = 0; x < FrameWidth; ++x) {
            if (image.At(x, y) != Palette[GetPixel(x, y)]) ++differences;
        }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(image.At(0, 0), 0xFF5555u);
    EXPECT_EQ(image.At(45, 100), 0x0000AAu);
    EXPECT_FALSE(std::filesystem::exists(dir.File("frame.png.part")));
}

TEST_F(FramePngTest, FailureLeavesNoFileBehind) {
    testsupport::TempDir dir;
    EXPECT_FALSE(SaveFramePng(dir.File("missing/frame.png")));
    std::filesystem::create_directory(dir.File("taken"));  // a folder where the file should go
    EXPECT_FALSE(SaveFramePng(dir.File("taken")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("taken.part")));
}

}  // namespace
}  // namespace platform
