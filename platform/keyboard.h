#pragma once
// The keyboard layer: raw key bytes as the PC keyboard gave them. An ordinary key is its character
// code; an extended key is 0 followed by its second code. The backend (terminal, SDL window,
// virtual script) is chosen once at start; until then there is no interactive keyboard.
#include <cstdint>

namespace platform {

struct KeyboardBackend {
    bool (*keyWaiting)();   // cheap: asked before every battle cycle
    uint8_t (*readChar)();  // waits for the next byte, without echo
    bool interactive;       // false: nobody is there to press a key
};

void UseKeyboard(const KeyboardBackend* backend);  // nullptr: back to no keyboard
// The backend in use, so that another one (the graphics window) can pass on to it.
const KeyboardBackend* CurrentKeyboard();

namespace detail {
extern const KeyboardBackend* keyboard;  // the backend chosen at start
}

// Inline: the battle loop asks before every cycle.
inline bool KeyWaiting() {
    return detail::keyboard->keyWaiting();
}
uint8_t ReadKeyChar();
bool KeyboardIsInteractive();

}  // namespace platform
