#include "platform/mouse.h"

#include <algorithm>

#include "platform/graphics.h"

namespace platform {

namespace {
const MouseBackend* mouse = nullptr;  // the driver in use; none until a backend installs one

int16_t ClampX(int16_t x) {
    return std::clamp<int16_t>(x, 0, FrameWidth - 1);
}
int16_t ClampY(int16_t y) {
    return std::clamp<int16_t>(y, 0, FrameHeight - 1);
}
}  // namespace

void UseMouse(const MouseBackend* backend) {
    mouse = backend;
}

void MouseInterrupt(MouseRegisters& registers) {
    if (mouse != nullptr) mouse->call(registers);
}

void ServeMouseCall(MouseDriver& driver, MouseRegisters& registers) {
    switch (registers.ax) {
        case 0:
            driver = MouseDriver{};
            driver.x = FrameWidth / 2;
            driver.y = FrameHeight / 2;
            registers.ax = -1;  // present
            registers.bx = 2;   // buttons
            break;
        case 1:
            driver.visible = true;
            break;
        case 2:
            driver.visible = false;
            break;
        case 4:
            driver.x = ClampX(registers.cx);
            driver.y = ClampY(registers.dx);
            break;
        case 5: {
            const int button = registers.bx;
            registers.ax = driver.buttons;
            if (button == 0 || button == 1) {
                registers.bx = driver.pressCount[button];
                registers.cx = driver.pressX[button];
                registers.dx = driver.pressY[button];
                driver.pressCount[button] = 0;
            } else {
                registers.bx = 0;
                registers.cx = driver.x;
                registers.dx = driver.y;
            }
            break;
        }
        default:
            break;
    }
}

void MouseButtonDown(MouseDriver& driver, int button, int16_t x, int16_t y) {
    if (button != 0 && button != 1) return;
    driver.x = ClampX(x);
    driver.y = ClampY(y);
    driver.buttons |= 1 << button;
    if (driver.pressCount[button] < INT16_MAX) ++driver.pressCount[button];
    driver.pressX[button] = driver.x;
    driver.pressY[button] = driver.y;
}

void MouseButtonUp(MouseDriver& driver, int button) {
    if (button == 0 || button == 1) driver.buttons &= ~(1 << button);
}

}  // namespace platform
