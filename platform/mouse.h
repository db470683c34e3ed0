#pragma once
// The mouse driver: the five functions of the PC mouse interrupt, served by a backend (the SDL
// window, a test script) or by nobody. With no driver every call has no effect.
#include <cstdint>

namespace platform {

// One call of the driver: `function` in AX on entry, the registers as the driver leaves them.
struct MouseRegisters {
    int16_t ax = 0;
    int16_t bx = 0;
    int16_t cx = 0;
    int16_t dx = 0;
};

struct MouseBackend {
    void (*call)(MouseRegisters& registers);  // functions 0 (reset), 1, 2, 4 and 5
};

void UseMouse(const MouseBackend* backend);  // nullptr: no driver present

// The software interrupt: hands the registers to the driver, or leaves them as they are.
void MouseInterrupt(MouseRegisters& registers);

// What a driver keeps, in the coordinates of the graphics screen; backends share the answers.
struct MouseDriver {
    bool visible = false;
    int16_t x = 0;  // the pointer
    int16_t y = 0;
    uint8_t buttons = 0;  // held now: bit 0 left, bit 1 right
    int16_t pressCount[2] = {0, 0};
    int16_t pressX[2] = {0, 0};  // where the last press of each button was
    int16_t pressY[2] = {0, 0};
};

// Answers driver functions 0, 1, 2, 4 and 5 from `driver`; other functions change nothing.
void ServeMouseCall(MouseDriver& driver, MouseRegisters& registers);
// A button (0 left, 1 right) went down or up at the pointer position (x, y).
void MouseButtonDown(MouseDriver& driver, int button, int16_t x, int16_t y);
void MouseButtonUp(MouseDriver& driver, int button);

}  // namespace platform
