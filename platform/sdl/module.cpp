// The entry of the window module korvex-sdl.so, looked up by name when the program loads it.
#include "platform/keyboard.h"
#include "platform/sdl/sdl_platform.h"

extern "C" void korvex_sdl_use(const platform::KeyboardBackend* previousKeyboard) {
    platform::UseSdlPlatform(previousKeyboard);
}
