#include "platform/keyboard.h"

namespace platform {

namespace {

bool NoKeyWaiting() {
    return false;
}
// Without a keyboard every wait ends at once, as if Enter had been pressed.
uint8_t NoKeyRead() {
    return 13;
}

const KeyboardBackend noKeyboard = {NoKeyWaiting, NoKeyRead, false};

}  // namespace

namespace detail {
const KeyboardBackend* keyboard = &noKeyboard;
}
using detail::keyboard;

void UseKeyboard(const KeyboardBackend* backend) {
    keyboard = backend != nullptr ? backend : &noKeyboard;
}

const KeyboardBackend* CurrentKeyboard() {
    return keyboard;
}

uint8_t ReadKeyChar() {
    return keyboard->readChar();
}
bool KeyboardIsInteractive() {
    return keyboard->interactive;
}

}  // namespace platform
