// A stand-in for the window module: its entry makes the keyboard it is given the current one and
// leaves a graphics error that names it, so that a test sees the entry ran, with what.
#include "platform/graphics.h"
#include "platform/keyboard.h"

extern "C" void korvex_sdl_use(const platform::KeyboardBackend* previousKeyboard) {
    platform::UseKeyboard(previousKeyboard);
    platform::SetGraphicsError("stand-in module");
}
