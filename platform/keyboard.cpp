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
int lookahead = -1;  // a byte PeekKeyChar took from the backend and nobody has read yet

}  // namespace

void UseKeyboard(const KeyboardBackend* backend) {
    keyboard = backend != nullptr ? backend : &noKeyboard;
    lookahead = -1;
}

const KeyboardBackend* CurrentKeyboard() {
    return keyboard;
}

bool KeyWaiting() {
    return lookahead >= 0 || keyboard->keyWaiting();
}
uint8_t ReadKeyChar() {
    if (lookahead < 0) return keyboard->readChar();
    const auto byte = static_cast<uint8_t>(lookahead);
    lookahead = -1;
    return byte;
}
int PeekKeyChar() {
    if (lookahead < 0 && keyboard->keyWaiting()) lookahead = keyboard->readChar();
    return lookahead;
}
bool KeyboardIsInteractive() {
    return keyboard->interactive;
}

}  // namespace platform
