// The SDL window under a virtual X server: what it shows, the keys and clicks it gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/graphics/graphics_test_support.h"
#include "tests/support/run_program.h"

namespace {

#ifdef GRAPHICS_DEMO_PROGRAM

const char* const xvfbRun = "/usr/bin/xvfb-run";
// The demo's children must not report the window system's own leaks as ours.
const std::vector<std::string> demoEnv = {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};

TEST(GraphicsWindow, ShowsTheFrameScaledAndGivesKeysAndClicks) {
    if (!std::filesystem::exists(xvfbRun) || !std::filesystem::exists("/usr/bin/Xvfb")) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    testsupport::TempDir dir;
    const std::string shot = dir.File("shot.png"), resized = dir.File("resized.png");
    // 1600 x 1200 fits a window of twice the frame's size, and no more. -noreset: a connection made
    // while the server resets after its last client left would be turned away.
    const testsupport::ProgramResult run = testsupport::RunProgram(
        xvfbRun, {"-a", "-s", "-screen 0 1600x1200x24 -noreset", GRAPHICS_DEMO_PROGRAM, shot, resized}, "",
        "", demoEnv);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("window kept\n"), std::string::npos) << run.out;
    // z from the terminal first, then F1, a, Up, F10, Backspace and Esc for the window's close.
    EXPECT_NE(run.out.find("keys 122 0 59 97 0 72 0 68 8 27\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("mouse 2 300 200 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("audio sdl\n"), std::string::npos) << run.out;

    graphicstest::Image picture;
    ASSERT_TRUE(graphicstest::ReadPng(shot, picture));
    ASSERT_EQ(picture.width, 1280);
    ASSERT_EQ(picture.height, 960);
    EXPECT_EQ(picture.At(2 * 10, 2 * 10), 0x0000AAu);  // the blue bar
    EXPECT_EQ(picture.At(2 * 99 + 1, 2 * 59 + 1), 0x0000AAu);
    EXPECT_EQ(picture.At(2 * 100, 2 * 60), 0x000000u);
    EXPECT_EQ(picture.At(2 * 200, 2 * 100), 0xFFFFFFu);  // the solid block
    EXPECT_EQ(picture.At(2 * 207 + 1, 2 * 107 + 1), 0xFFFFFFu);
    EXPECT_EQ(picture.At(2 * 3, 2 * 28), 0xFFFFFFu);             // the rectangle
    EXPECT_EQ(picture.At(2 * 639 + 1, 2 * 479 + 1), 0xFF5555u);  // the last pixel
    EXPECT_EQ(picture.At(2 * 639, 0), 0xFFFF55u);                // the line's end

    graphicstest::Image letterboxed;
    ASSERT_TRUE(graphicstest::ReadPng(resized, letterboxed));
    ASSERT_EQ(letterboxed.width, 1400);
    ASSERT_EQ(letterboxed.height, 1000);
    EXPECT_EQ(letterboxed.At(60 + 2 * 10, 20 + 2 * 10), 0x0000AAu);
    EXPECT_EQ(letterboxed.At(59, 20 + 2 * 10), 0x000000u);
    EXPECT_EQ(letterboxed.At(60 + 2 * 639, 20 + 2 * 479), 0xFF5555u);
    EXPECT_EQ(letterboxed.At(1399, 999), 0x000000u);
}

TEST(GraphicsWindow, NoDisplayIsReportedNotFatal) {
    const testsupport::ProgramResult run =
        testsupport::RunProgram("/usr/bin/env",
                                {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11",
                                 GRAPHICS_DEMO_PROGRAM, "--no-graphics"},
                                "", "", demoEnv);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "result -2 window 0 error given\n");
}

// Left to itself SDL would fall back on a driver that shows nothing and call that a success.
TEST(GraphicsWindow, NoDisplayIsReportedWhateverDriverSdlFallsBackOn) {
    const testsupport::ProgramResult run =
        testsupport::RunProgram("/usr/bin/env",
                                {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
                                 GRAPHICS_DEMO_PROGRAM, "--no-graphics"},
                                "", "", demoEnv);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "result -2 window 0 error given\n");
}

#endif

}  // namespace
