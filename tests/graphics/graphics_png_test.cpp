/*
 * Draws on the in-memory screen, saves it as a PNG and reads the file back to compare each pixel
 * with the palette colour of the screen. The failure cases check that an unsuccessful save leaves
 * neither a partial file nor a damaged target.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/graphics/graphics_test_support.h"
#include "tests/support/run_program.h"

namespace platform {
namespace {

using FramePngTest = graphicstest::GraphicsScreen;

TEST_F(FramePngTest, SavedFrameReadsBackPixelForPixel) {
    for (int color = 0; color < 16; ++color) {
        SetFillStyle(SolidFill, color);
        // Sixteen bars of 40 columns fill the width of 640; colour 1 covers x 40 to 79, so (45,
        // 100) is blue below.
        Bar(color * 40, 0, color * 40 + 39, 479);
    }
    SetColor(White);
    Line(0, 479, 639, 0);
    PutPixel(0, 0, LightRed);
    testsupport::TempDir dir;
    ASSERT_TRUE(SaveFramePng(dir.File("frame.png")));

    graphicstest::Image image;
    ASSERT_TRUE(graphicstest::ReadPng(dir.File("frame.png"), image));
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    int differences = 0;
    for (int y = 0; y < FrameHeight; ++y) {
        for (int x = 0; x < FrameWidth; ++x) {
            // Mismatches are counted, so a wrong image gives one failure, not thousands.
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
