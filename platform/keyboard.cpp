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
int lookahead = -1;
}  // namespace detail
using detail::keyboard;
using detail::lookahead;

void UseKeyboard(const KeyboardBackend* backend) {
    keyboard = backend != nullptr ? backend : &noKeyboard;
    lookahead = -1;
}

const KeyboardBackend* CurrentKeyboard() {
    return keyboard;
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
