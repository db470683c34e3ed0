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

}  // namespace platform
