#include "tui/mouse.h"

#include <gtest/gtest.h>

#include "platform/mouse.h"
#include "platform/virtual/text.h"

namespace {

// A driver that counts left-button presses as a real one does: function 5 reports and clears them.
struct Press {
    int16_t x, y;
};
std::vector<Press> presses;
std::string calls;

void Driver(platform::MouseRegisters& r) {
    calls += std::to_string(r.ax) + ";";
    if (r.ax == 0) {
        r.ax = -1;
        r.bx = 2;
    } else if (r.ax == 4) {
        calls += std::to_string(r.cx) + "," + std::to_string(r.dx) + ";";
    } else if (r.ax == 5 && r.bx == 0) {
        r.bx = static_cast<int16_t>(presses.size());
        if (!presses.empty()) {
            r.cx = presses.back().x;
            r.dx = presses.back().y;
        }
        presses.clear();
    }
}
const platform::MouseBackend driver = {Driver};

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
    platform::UseMouse(&driver);
    calls.clear();
    EXPECT_TRUE(tui::MouseReset());
    tui::MouseShow();
    tui::MouseSetPos(320, 240);
    tui::MouseHide();
    EXPECT_EQ(calls, "0;1;4;320,240;2;");
    presses = {{10, 20}, {30, 40}};
    int16_t x = 0, y = 0;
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
