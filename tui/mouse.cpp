/*
 * Loads a function number and its arguments into a register set, has the mouse driver run it and
 * reads the answer from the registers that come back; the beep holds up its caller for the whole
 * duration.
 */
#include "tui/mouse.h"

#include "platform/mouse.h"
#include "platform/speaker.h"

namespace tui {

namespace {

platform::MouseRegisters Call(int16_t function, int16_t bx = 0, int16_t cx = 0, int16_t dx = 0) {
    platform::MouseRegisters registers;
    registers.ax = function;
    registers.bx = bx;
    registers.cx = cx;
    registers.dx = dx;
    platform::MouseInterrupt(registers);
    return registers;
}

}  // namespace

bool MouseReset() {
    return Call(0).ax != 0;
}
void MouseShow() {
    Call(1);
}
void MouseHide() {
    Call(2);
}
void MouseSetPos(int16_t x, int16_t y) {
    Call(4, 0, x, y);
}

int16_t MouseGetPress(int16_t& x, int16_t& y) {
    // x and y are overwritten even when the count returned is 0.
    platform::MouseRegisters registers = Call(5, 0);
    x = registers.cx;
    y = registers.dx;
    return registers.bx;
}

void Beep(int16_t frequency, int16_t duration) {
    platform::Sound(frequency);
    platform::Delay(duration);
    platform::NoSound();
}

}  // namespace tui
