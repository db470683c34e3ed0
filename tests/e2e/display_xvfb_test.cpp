// korvex's battle display in a real X window: a virtual X server of the test's own, korvex on a
// terminal in tmux with the SDL backend, a battle stepped with keys typed into the window, and the
// window's pixels read back from the X server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/font8x8.h"
#include "tests/e2e/tmux_session.h"
#include "tests/e2e/virtual_x.h"
#include "tests/graphics/graphics_test_support.h"
#include "tests/support/run_program.h"

namespace {

using graphicstest::Image;
using testsupport::ProgramResult;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempDir;

constexpr uint32_t Black = 0x000000, Green = 0x00AA00, Yellow = 0xFFFF55, White = 0xFFFFFF;
// A frame pixel whose screen pixels do not all agree.
constexpr uint32_t Mixed = 0xFF000000;

// Polls `done` until it holds, for at most 30 s (sanitizer builds start slowly); false on time-out.
bool WaitUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

using e2e::VirtualX;

uint32_t Field(const std::string& bytes, size_t offset) {  // xwd headers are big-endian
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

int LowestBit(uint32_t mask) {
    int shift = 0;
    while (shift < 32 && ((mask >> shift) & 1) == 0)
        ++shift;
    return shift;
}

// A true-colour window dump of xwd (Z pixmap, 24 or 32 bits a pixel) as RGB.
bool ParseXwd(const std::string& bytes, Image& image, std::string& error) {
    if (bytes.size() < 100) {
        error = "xwd file of " + std::to_string(bytes.size()) + " bytes";
        return false;
    }
    const uint32_t headerSize = Field(bytes, 0), format = Field(bytes, 8);
    const uint32_t width = Field(bytes, 16), height = Field(bytes, 20);
    const uint32_t byteOrder = Field(bytes, 28), bitsPerPixel = Field(bytes, 44);
    const uint32_t bytesPerLine = Field(bytes, 48), visualClass = Field(bytes, 52);
    const uint32_t masks[3] = {Field(bytes, 56), Field(bytes, 60), Field(bytes, 64)};
    const uint32_t colors = Field(bytes, 76);
    // Z pixmap, true or direct colour.
    if (format != 2 || visualClass < 4 || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
        error = "xwd format " + std::to_string(format) + ", visual " + std::to_string(visualClass) +
                ", " + std::to_string(bitsPerPixel) + " bits";
        return false;
    }
    const size_t pixels = static_cast<size_t>(headerSize) + static_cast<size_t>(colors) * 12;
    if (bytes.size() < pixels + static_cast<size_t>(bytesPerLine) * height) {
        error = "xwd file cut short";
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    const size_t pixelBytes = bitsPerPixel / 8;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = pixels + static_cast<size_t>(y) * bytesPerLine + x * pixelBytes;
            uint32_t value = 0;
            for (size_t i = 0; i < pixelBytes; ++i) {
                const uint32_t byte = static_cast<uint8_t>(bytes[at + i]);
                value |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (pixelBytes - 1 - i));
            }
            for (int c = 0; c < 3; ++c) {
                image.rgb[(static_cast<size_t>(y) * width + x) * 3 + c] =
                    static_cast<uint8_t>((value & masks[c]) >> LowestBit(masks[c]));
            }
        }
    }
    return true;
}

// The 640 x 480 frame as the window shows it: scaled by the largest whole factor that fits and
// centred, as a window of any size shows it.
struct WindowPicture {
    Image shot;
    int scale = 1, left = 0, top = 0;

    void Fit() {
        scale = std::max(1, std::min(shot.width / 640, shot.height / 480));
        left = (shot.width - 640 * scale) / 2;
        top = (shot.height - 480 * scale) / 2;
    }
    // The colour of frame pixel (x, y), or Mixed when its screen pixels differ.
    uint32_t At(int x, int y) const {
        const uint32_t first = shot.At(left + x * scale, top + y * scale);
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
                if (shot.At(left + x * scale + dx, top + y * scale + dy) != first) return Mixed;
        return first;
    }
};

std::string Hex(uint32_t color) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", color);
    return text;
}

// Differences from the expected pixels, one line each, at most a few.
struct Differences {
    std::ostringstream text;
    int count = 0;
    void Expect(const WindowPicture& picture, int x, int y, uint32_t color, const char* what) {
        const uint32_t seen = picture.At(x, y);
        if (seen == color) return;
        if (count++ < 8) {
            text << what << " (" << x << ", " << y << "): " << Hex(seen) << " instead of "
                 << Hex(color) << "\n";
        }
    }
    std::string Report() const { return text.str() + std::to_string(count) + " differences\n"; }
};

// The core-map frame of M = 8000: a rectangle from (3, 28) to (605, 246), black just outside it.
void ExpectMapFrame(const WindowPicture& picture, Differences& d) {
    for (int x = 3; x <= 605; ++x) {
        d.Expect(picture, x, 28, White, "frame top");
        d.Expect(picture, x, 246, White, "frame bottom");
        d.Expect(picture, x, 247, Black, "below the frame");
    }
    for (int y = 28; y <= 246; ++y) {
        d.Expect(picture, 3, y, White, "frame left");
        d.Expect(picture, 605, y, White, "frame right");
        d.Expect(picture, 606, y, Black, "right of the frame");
    }
}

// The key help in white at (10, 480), left and bottom justified: rows 472 to 479.
void ExpectKeyHelp(const WindowPicture& picture, Differences& d) {
    const std::string help = "Cr Space Esc Backspace F1 Ins Del Crsr PgUp PgDn Home End 1 2 3";
    for (size_t i = 0; i < help.size(); ++i) {
        const uint8_t* glyph = platform::Glyph(static_cast<uint8_t>(help[i]));
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                const bool set = (glyph[row] & (0x80 >> column)) != 0;
                d.Expect(picture, 10 + static_cast<int>(i) * 8 + column, 472 + row,
                         set ? White : Black, "key help");
            }
        }
    }
}

// The square of cell a: its outline in `outline`, its centre in `centre`.
void ExpectCell(const WindowPicture& picture, int a, uint32_t outline, uint32_t centre,
                Differences& d) {
    const int x = (a % 150) * 4 + 5, y = (a / 150) * 4 + 30;
    for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx)
            d.Expect(picture, x + dx, y + dy, dx == 1 && dy == 1 ? centre : outline, "cell");
}

struct XClient {
    std::string xdotool = e2e::FindProgram("xdotool");
    std::string xwd = e2e::FindProgram("xwd");
    std::string display;
    std::string dumpFile;

    ProgramResult Xdotool(const std::vector<std::string>& args) {
        return RunProgram(xdotool, args, "", "", {"DISPLAY=" + display});
    }
    // korvex's window, once it is mapped; "" while there is none. xdotool's --name misses
    // windows that name themselves in UTF-8, as SDL does, so the window is found by its class.
    std::string VisibleWindow() {
        const ProgramResult found = Xdotool({"search", "--onlyvisible", "--class", "korvex"});
        if (found.exitCode != 0) return "";
        return found.out.substr(0, found.out.find('\n'));
    }
    bool Focus(const std::string& window) {
        Xdotool({"windowfocus", window});
        const ProgramResult focus = Xdotool({"getwindowfocus"});
        return focus.exitCode == 0 && focus.out == window + "\n";
    }
    // What the X server shows of the window now.
    bool Dump(const std::string& window, WindowPicture& picture, std::string& error) {
        const ProgramResult run =
            RunProgram(xwd, {"-display", display, "-id", window, "-silent", "-out", dumpFile});
        if (run.exitCode != 0) {
            error = "xwd failed: " + run.err;
            return false;
        }
        if (!ParseXwd(ReadFile(dumpFile), picture.shot, error)) return false;
        picture.Fit();
        return true;
    }
};

// "l" on the menu, then imp.red and pebble.red from the picker.
void LoadImpAndPebble(e2e::Tmux& t) {
    e2e::LoadTwoWarriors(t, "i", "imp.red", "p", "pebble.red");
}

// korvex in tmux on a copy of the examples in `dir`, its window on a private X server whose log
// goes into `work`; returns when the menu shows. Only this server's window counts, whatever
// desktop the tests run from. The window system's libraries leak on their own; korvex's leaks are
// checked elsewhere.
void StartOnVirtualX(const std::string& xvfb, const TempDir& dir, const TempDir& work,
                     VirtualX& server, XClient& x, e2e::Tmux& t) {
    std::filesystem::copy(std::string(KORVEX_SOURCE_DIR) + "/examples", dir.path,
                          std::filesystem::copy_options::recursive);
    std::string error;
    ASSERT_TRUE(server.Start(xvfb, work.File("xvfb.log"), error)) << error;
    x.display = server.display;
    const std::string command = e2e::KorvexCommand(
        work.path, "unset WAYLAND_DISPLAY; DISPLAY=" + server.display +
                       " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ");
    ASSERT_TRUE(t.Start(80, 25, dir.path, command, error)) << error;
    ASSERT_TRUE(t.WaitFor("loCation Execute Quit")) << t.Screen();
}

// After "r": korvex's window once it is mapped, or a failure with the screen and the server's log
// when none comes or korvex switches the display off (it could not open the window).
::testing::AssertionResult WaitForWindow(XClient& x, e2e::Tmux& t, const TempDir& work,
                                         std::string& window) {
    std::string shown;
    const bool opened = WaitUntil([&] {
        if (!(window = x.VisibleWindow()).empty()) return true;
        shown = t.Screen();
        return shown.find("Display:no") != std::string::npos;
    });
    if (opened && !window.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no korvex window\n"
                                         << shown << "\nX server log:\n"
                                         << ReadFile(work.File("xvfb.log"));
}

TEST(DisplayWindow, StepsABattleWithKeysTypedIntoTheWindow) {
    const std::string xvfb = e2e::FindProgram("Xvfb");
    XClient x;
    if (xvfb.empty() || x.xdotool.empty() || x.xwd.empty()) {
        GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed: skipped";
    }
    if (e2e::FindTmux().empty()) GTEST_SKIP() << "tmux is not installed: skipped";
    TempDir dir;
    TempDir work;  // the server's log, the window dumps and the terminal settings
    x.dumpFile = work.File("window.xwd");
    VirtualX server;
    e2e::Tmux t;
    StartOnVirtualX(xvfb, dir, work, server, x, t);
    if (HasFatalFailure()) return;
    std::string error;

    // Warrior 1 at 0, warrior 2 at 4000, from the picker: imp.red and pebble.red.
    t.Keys({"c"});
    ASSERT_TRUE(t.WaitFor("Load address of warrior 1")) << t.Screen();
    t.Keys({"Delete", "Delete", "0", "Enter"});
    ASSERT_TRUE(t.WaitFor("Load address of warrior 2")) << t.Screen();
    t.Keys({"Delete", "Delete", "4", "0", "0", "0", "Enter"});
    ASSERT_TRUE(t.WaitFor("Location 2 : 4000")) << t.Screen();
    LoadImpAndPebble(t);
    if (HasFatalFailure()) return;

    // Run with the display on opens the window in the stepping mode, before the first cycle.
    t.Keys({"r"});
    std::string window;
    ASSERT_TRUE(WaitForWindow(x, t, work, window));
    EXPECT_EQ(x.Xdotool({"getwindowname", window}).out, "korvex: imp.red vs pebble.red\n");
    WindowPicture picture;
    std::string last;
    auto shows = [&](const std::function<void(const WindowPicture&, Differences&)>& expect) {
        return WaitUntil([&] {
            if (!x.Dump(window, picture, error)) {
                last = error;
                return false;
            }
            Differences d;
            expect(picture, d);
            last = d.Report();
            return d.count == 0;
        });
    };
    ASSERT_TRUE(shows([](const WindowPicture& p, Differences& d) {
        ExpectMapFrame(p, d);
        ExpectKeyHelp(p, d);
    })) << last;
    EXPECT_EQ(picture.scale, 2) << picture.shot.width << " x " << picture.shot.height;
    {
        Differences d;
        ExpectCell(picture, 0, Black, Black, d);
        ExpectCell(picture, 4000, Black, Black, d);
        EXPECT_EQ(d.count, 0) << "cells drawn before the first cycle\n" << d.Report();
    }

    // Space runs one cycle: each warrior's first instruction gets an outline in its colour.
    ASSERT_TRUE(WaitUntil([&] { return x.Focus(window); })) << "the window takes no focus";
    ASSERT_EQ(x.Xdotool({"key", "space"}).exitCode, 0);
    ASSERT_TRUE(shows([](const WindowPicture& p, Differences& d) {
        ExpectCell(p, 0, Green, Black, d);
        ExpectCell(p, 4000, Yellow, Black, d);
    })) << last;

    // "p" saves the frame; the window shows exactly that frame, scaled.
    ASSERT_EQ(x.Xdotool({"key", "p"}).exitCode, 0);
    Image saved;
    ASSERT_TRUE(WaitUntil([&] { return graphicstest::ReadPng(dir.File("korvex-1.png"), saved); }))
        << "no korvex-1.png";
    ASSERT_EQ(saved.width, 640);
    ASSERT_EQ(saved.height, 480);
    EXPECT_TRUE(shows([&saved](const WindowPicture& p, Differences& d) {
        for (int row = 0; row < 480; ++row)
            for (int column = 0; column < 640; ++column)
                d.Expect(p, column, row, saved.At(column, row), "saved frame");
    })) << last;
    {
        Differences d;
        ExpectMapFrame(picture, d);
        ExpectKeyHelp(picture, d);
        ExpectCell(picture, 0, Green, Black, d);
        ExpectCell(picture, 4000, Yellow, Black, d);
        // The centre lines of the listings, in the background of their warrior's colour, where
        // the text is past: warrior 1 in window 1 and at the cursor in window 3, warrior 2 in 2.
        d.Expect(picture, 180, 366, Green, "window 1's centre line");
        d.Expect(picture, 380, 366, Yellow, "window 2's centre line");
        d.Expect(picture, 580, 366, Green, "window 3's centre line");
        EXPECT_EQ(d.count, 0) << d.Report();
    }

    // Esc leaves the stepping mode: the window goes, the menu comes back; "q" quits.
    ASSERT_EQ(x.Xdotool({"key", "Escape"}).exitCode, 0);
    ASSERT_TRUE(WaitUntil([&] { return x.VisibleWindow().empty(); })) << "the window stays";
    ASSERT_TRUE(t.WaitFor("loCation Execute Quit")) << t.Screen();
    e2e::QuitRestoresTheTerminal(t, work.path);
    EXPECT_FALSE(std::filesystem::exists(dir.File("imp.rec")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("pebble.rec")));
}

// The X server ends while the window shows a battle: korvex gives the terminal back, deletes the
// assembled files, says why on standard error and ends with status 1.
TEST(DisplayWindow, ServerGoneGivesTheTerminalBackAndLeavesNoAssembledFile) {
    const std::string xvfb = e2e::FindProgram("Xvfb");
    XClient x;
    if (xvfb.empty() || x.xdotool.empty()) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed: skipped";
    }
    if (e2e::FindTmux().empty()) GTEST_SKIP() << "tmux is not installed: skipped";
    TempDir dir;
    TempDir work;
    VirtualX server;
    e2e::Tmux t;
    StartOnVirtualX(xvfb, dir, work, server, x, t);
    if (HasFatalFailure()) return;
    LoadImpAndPebble(t);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(std::filesystem::exists(dir.File("imp.rec")));
    ASSERT_TRUE(std::filesystem::exists(dir.File("pebble.rec")));

    t.Keys({"r"});
    std::string window;
    ASSERT_TRUE(WaitForWindow(x, t, work, window));
    server.Stop();
    ASSERT_TRUE(t.WaitFor("END")) << t.Screen();
    const std::string screen = t.Screen();
    EXPECT_NE(screen.find("korvex: the display connection was lost\nrc=1\n"), std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("loCation Execute Quit"), std::string::npos) << screen;
    EXPECT_EQ(ReadFile(work.File("before")), ReadFile(work.File("after")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("imp.rec")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("pebble.rec")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("imp.red")));
}

}  // namespace
