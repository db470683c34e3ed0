#include "tui/mouse.h"

#include <gtest/gtest.h>

#include "platform/mouse.h"
#include "platform/virtual/mouse_beep.h"
#include "platform/virtual/text.h"

namespace {

// The driver functions the toolkit calls, as "0;1;4;320,240;" (function 4 with its position).
std::string calls;

void RecordCall(const platform::MouseRegisters& asked) {
    calls += std::to_string(asked.ax) + ";";
    if (asked.ax == 4) calls += std::to_string(asked.cx) + "," + std::to_string(asked.dx) + ";";
}

TEST(Mouse, WithoutADriverNothingHappens) {
    platform::UseMouse(nullptr);
    EXPECT_FALSE(tui::MouseReset());
    tui::MouseShow();
    tui::MouseSetPos(10, 20);
    int16_t x = 7, y = 7;
    EXPECT_EQ(tui::MouseGetPress(x, y), 0);
    tui::MouseHide();
}

TEST(Mouse, DriverFunctionsAndPressCounts) {
    platform::UseVirtualMouse();
    platform::OnVirtualMouseCall(RecordCall);
    // The string outlives a single test, so it has to start empty for the exact comparison below.
    calls.clear();
    EXPECT_TRUE(tui::MouseReset());
    tui::MouseShow();
    tui::MouseSetPos(320, 240);
    tui::MouseHide();
    EXPECT_EQ(calls, "0;1;4;320,240;2;");
    platform::PressVirtualMouse(10, 20);
    platform::PressVirtualMouse(30, 40);
    int16_t x = 0, y = 0;
    // Both presses are counted, with the position of the later one, and reading them resets the
    // count to 0.
    EXPECT_EQ(tui::MouseGetPress(x, y), 2);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(tui::MouseGetPress(x, y), 0);
    platform::UseMouse(nullptr);
}

TEST(Beep, ToneDelaySilence) {
    platform::UseVirtualText();
    tui::Beep(300, 100);
    tui::Beep(50, 100);
    EXPECT_EQ(platform::SpeakerLog(), "sound 300;delay 100;nosound;sound 50;delay 100;nosound;");
    platform::StopVirtualText();
}

}  // namespace
