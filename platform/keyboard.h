#pragma once
// The keyboard layer: raw key bytes as the PC keyboard gave them. An ordinary key is its character
// code; an extended key is 0 followed by its second code. The backend (terminal, SDL window,
// virtual script) is chosen once at start; until then there is no interactive keyboard.
#include <atomic>
#include <cstdint>

namespace platform {

struct KeyboardBackend {
    bool (*keyWaiting)();   // asked only while the look flag is up (see KeyLookDone)
    uint8_t (*readChar)();  // waits for the next byte, without echo
    bool interactive;       // false: nobody is there to press a key
};

void UseKeyboard(const KeyboardBackend* backend);  // nullptr: back to no keyboard
// The backend in use, so that another one (the graphics window) can pass on to it.
const KeyboardBackend* CurrentKeyboard();

namespace detail {
extern const KeyboardBackend* keyboard;  // the backend chosen at start
extern int lookahead;  // a byte PeekKeyChar took from the backend and nobody has read yet
// The look flag: up whenever the backend's keyWaiting might answer yes. UseKeyboard raises it,
// so a backend that never lowers it is asked every time.
extern std::atomic<bool> keyLookDue;
// The slow path of KeyWaiting, out of line so the battle loop around it stays small.
bool AskKeyboard();
}  // namespace detail

// For backends that look at their source on a clock: lowered by the backend when it has looked
// and holds no key, raised again (from any thread) when the next look is due and whenever a key
// is buffered. A backend may lower the flag only if something raises it again within a few
// milliseconds, because a backend stacked on it is asked no more often than that.
inline void KeyLookDone() {
    detail::keyLookDue.store(false, std::memory_order_relaxed);
}
inline void KeyLookDue() {
    detail::keyLookDue.store(true, std::memory_order_relaxed);
}

// Inline: the battle loop asks before every cycle, and between two looks the answer is one load
// of the flag and no call. Relaxed is enough: the flag only says when to ask, the backend's own
// answer is what counts.
inline bool KeyWaiting() {
    if (!detail::keyLookDue.load(std::memory_order_relaxed)) return false;
    return detail::AskKeyboard();
}
uint8_t ReadKeyChar();
// The next key byte without taking it (the next ReadKeyChar returns it), or -1 when none is
// waiting. Lets a running battle act on a key that must not stop it.
int PeekKeyChar();
bool KeyboardIsInteractive();

}  // namespace platform
