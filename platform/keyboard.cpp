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

const KeyboardBackend* keyboard = &noKeyboard;  // the backend chosen at start

}  // namespace

void UseKeyboard(const KeyboardBackend* backend) {
    keyboard = backend != nullptr ? backend : &noKeyboard;
}

const KeyboardBackend* CurrentKeyboard() {
    return keyboard;
}

bool KeyWaiting() {
    return keyboard->keyWaiting();
}
uint8_t ReadKeyChar() {
    return keyboard->readChar();
}
bool KeyboardIsInteractive() {
    return keyboard->interactive;
}

}  // namespace platform
