/*
 * Drives the virtual mouse through its register interface and the beep recorder through the
 * speaker calls, then compares what each of them kept. Call loads four registers, runs the
 * interrupt and returns the registers as the handler left them. The fixture installs the virtual
 * mouse before a test and removes it afterwards, because the installed device is shared state that
 * would otherwise reach the next test.
 */
#include <gtest/gtest.h>

#include "platform/speaker.h"
#include "platform/virtual/mouse_beep.h"

namespace platform {
namespace {

MouseRegisters Call(int16_t function, int16_t bx = 0, int16_t cx = 0, int16_t dx = 0) {
    MouseRegisters registers;
    registers.ax = function;
    registers.bx = bx;
    registers.cx = cx;
    registers.dx = dx;
    MouseInterrupt(registers);
    return registers;
}

class MouseTest : public ::testing::Test {
  protected:
    void SetUp() override { UseVirtualMouse(); }
    void TearDown() override { UseMouse(nullptr); }
};

TEST_F(MouseTest, ResetReportsADriverWithTwoButtons) {
    const MouseRegisters reset = Call(0);
    EXPECT_NE(reset.ax, 0);
    EXPECT_EQ(reset.bx, 2);
    EXPECT_FALSE(VirtualMouse().visible);
}

TEST_F(MouseTest, PressesAreCountedBetweenCallsWithTheLastPosition) {
    Call(0);
    PressVirtualMouse(100, 50);
    PressVirtualMouse(300, 200);
    // Function 5 returns the count, 2, with the position of the later press only, and clears the
    // count, so the same call repeated below gives 0.
    const MouseRegisters first = Call(5, 0);
    EXPECT_EQ(first.bx, 2);
    EXPECT_EQ(first.cx, 300);
    EXPECT_EQ(first.dx, 200);
    EXPECT_EQ(first.ax, 0);  // no button held now
    EXPECT_EQ(Call(5, 0).bx, 0);
    EXPECT_EQ(Call(5, 1).bx, 0);  // the right button was never pressed
}

TEST_F(MouseTest, ResetForgetsPressesAndShowHideSetPositionTakeEffect) {
    PressVirtualMouse(10, 10);
    Call(0);
    EXPECT_EQ(Call(5, 0).bx, 0);
    Call(1);
    EXPECT_TRUE(VirtualMouse().visible);
    Call(2);
    EXPECT_FALSE(VirtualMouse().visible);
    Call(4, 0, 603, 32);
    EXPECT_EQ(VirtualMouse().x, 603);
    EXPECT_EQ(VirtualMouse().y, 32);
    Call(4, 0, 900, -5);  // kept on the screen
    EXPECT_EQ(VirtualMouse().x, 639);
    EXPECT_EQ(VirtualMouse().y, 0);
}

TEST(NoMouse, CallsLeaveTheRegistersAlone) {
    UseMouse(nullptr);
    const MouseRegisters reset = Call(0);
    EXPECT_EQ(reset.ax, 0);
    const MouseRegisters press = Call(5, 0, 7, 8);
    EXPECT_EQ(press.bx, 0);
    EXPECT_EQ(press.cx, 7);
}

TEST(BeepRecorder, RecordsEachToneWithTheTimeItSounded) {
    UseBeepRecorder();
    Sound(300);
    Delay(100);
    NoSound();
    Delay(500);  // silence is not a beep
    Sound(50);
    // Delays under one tone add up: 60 + 40 gives the 100 of the second entry.
    Delay(60);
    Delay(40);
    NoSound();
    const std::vector<RecordedBeep> expected = {{300, 100}, {50, 100}};
    EXPECT_EQ(RecordedBeeps(), expected);
    // Installing the recorder again drops the two beeps kept so far.
    UseBeepRecorder();
    EXPECT_TRUE(RecordedBeeps().empty());
    UseSpeaker(nullptr);
}

}  // namespace
}  // namespace platform
