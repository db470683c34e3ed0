/*
 * Checks entering and leaving graphics mode against a virtual backend that counts its calls, then
 * the arithmetic that fits the 640 by 480 frame into a window. The mode tests install a backend,
 * switch the mode with InitGraph and CloseGraph, and finish with UseGraphics(nullptr) so that no
 * backend is left behind for the next test. The fit tests install none.
 */
#include <gtest/gtest.h>

#include "tests/graphics/graphics_test_support.h"

namespace platform {
namespace {

TEST(GraphicsMode, FailsWithoutABackendOrADisplay) {
    UseGraphics(nullptr);
    EXPECT_EQ(InitGraph(), GrNotDetected);
    EXPECT_FALSE(GraphicsActive());
    EXPECT_FALSE(GraphicsError().empty());

    UseVirtualGraphics(false);
    EXPECT_EQ(InitGraph(), GrNotDetected);
    EXPECT_FALSE(GraphicsActive());
    CloseGraph();  // leaving a mode never entered does nothing
    EXPECT_EQ(VirtualGraphics().closes, 0);
    UseGraphics(nullptr);
}

TEST(GraphicsMode, LeavingKeepsTheWindowUntilItIsHidden) {
    UseVirtualGraphics();
    SetGraphicsTitle("korvex - Imp vs Dwarf");
    EXPECT_EQ(VirtualGraphics().title, "korvex - Imp vs Dwarf");

    ASSERT_EQ(InitGraph(), GrOk);
    EXPECT_TRUE(GraphicsActive());
    HideGraphicsWindow();  // not while graphics mode is on
    EXPECT_TRUE(VirtualGraphics().shown);

    CloseGraph();
    EXPECT_FALSE(GraphicsActive());
    EXPECT_TRUE(VirtualGraphics().shown);
    // Entering again opens the backend a second time though the window was never hidden, so opens
    // reaches 2 while hides stays 0.
    ASSERT_EQ(InitGraph(), GrOk);
    CloseGraph();
    EXPECT_EQ(VirtualGraphics().opens, 2);
    EXPECT_EQ(VirtualGraphics().closes, 2);
    EXPECT_EQ(VirtualGraphics().hides, 0);

    HideGraphicsWindow();
    EXPECT_FALSE(VirtualGraphics().shown);
    ShutdownGraphics();
    EXPECT_EQ(VirtualGraphics().shutdowns, 1);
    UseGraphics(nullptr);
}

TEST(GraphicsMode, DrawingMarksTheFrameChanged) {
    UseVirtualGraphics();
    ASSERT_EQ(InitGraph(), GrOk);
    // Taking the flag also clears it, so this drops whatever InitGraph left set.
    TakeFrameChanged();
    EXPECT_FALSE(TakeFrameChanged());
    PutPixel(700, 0, White);  // outside: nothing to show
    EXPECT_FALSE(TakeFrameChanged());
    PutPixel(7, 0, White);
    EXPECT_TRUE(TakeFrameChanged());
    EXPECT_FALSE(TakeFrameChanged());
    EXPECT_EQ(FramePixels()[7], White);
    UseGraphics(nullptr);
}

struct FitCase {
    int width, height;
    FrameView view;
};

TEST(FitFrame, WholeScalesCentredWithBlackBands) {
    // The spare space is halved: 1400x1000 at scale 2 leaves 120 by 40, hence (60, 20). A window
    // smaller than the frame keeps scale 1 and gets negative offsets, (600 - 640) / 2 = -20.
    const FitCase cases[] = {
        {640, 480, {0, 0, 1}},       {1280, 960, {0, 0, 2}},     {1400, 1000, {60, 20, 2}},
        {1000, 1000, {180, 260, 1}}, {2000, 900, {680, 210, 1}}, {600, 400, {-20, -40, 1}},
    };
    for (const FitCase& c : cases) {
        const FrameView view = FitFrame(c.width, c.height);
        EXPECT_EQ(view.x, c.view.x) << c.width << "x" << c.height;
        EXPECT_EQ(view.y, c.view.y) << c.width << "x" << c.height;
        EXPECT_EQ(view.scale, c.view.scale) << c.width << "x" << c.height;
    }
}

TEST(FitFrame, WindowPositionsMapToFramePixelsInsideTheFrame) {
    // The offset is taken off, then the scale divided out: (62 - 60) / 2 = 1. Positions in the
    // bands go to the nearest edge pixel, so 1399, which works out at 669, gives 639.
    const FrameView view = FitFrame(1400, 1000);
    const struct {
        int wx, wy;
        int16_t fx, fy;
    } cases[] = {
        {60, 20, 0, 0},
        {61, 21, 0, 0},
        {62, 23, 1, 1},
        {10, 5, 0, 0},
        {1399, 999, 639, 479},
        {1339, 979, 639, 479},
        {60 + 2 * 300, 20 + 2 * 200, 300, 200},
    };
    for (const auto& c : cases) {
        int16_t fx, fy;
        WindowToFrame(view, c.wx, c.wy, fx, fy);
        EXPECT_EQ(fx, c.fx) << c.wx << "," << c.wy;
        EXPECT_EQ(fy, c.fy) << c.wx << "," << c.wy;
    }
}

}  // namespace
}  // namespace platform
