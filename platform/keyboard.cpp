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
// Down without a keyboard: a battle without one asks nothing.
std::atomic<bool> keyLookDue{false};
}  // namespace detail
using detail::keyboard;
using detail::lookahead;

void UseKeyboard(const KeyboardBackend* backend) {
    keyboard = backend != nullptr ? backend : &noKeyboard;
    lookahead = -1;
    // No keyboard has no key ever; it does not lower the flag itself, because a backend stacked
    // on it (the window's) must go on being asked.
    detail::keyLookDue.store(keyboard != &noKeyboard, std::memory_order_relaxed);
}

// A byte already taken by PeekKeyChar keeps the flag up (PeekKeyChar raises it) and is answered
// before the backend is asked, since the backend no longer holds it.
bool detail::AskKeyboard() {
    return lookahead >= 0 || keyboard->keyWaiting();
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
    if (lookahead < 0 && KeyWaiting()) {
        lookahead = keyboard->readChar();
        KeyLookDue();  // the backend may have lowered the flag; the byte is waiting now
    }
    return lookahead;
}
bool KeyboardIsInteractive() {
    return keyboard->interactive;
}

}  // namespace platform
