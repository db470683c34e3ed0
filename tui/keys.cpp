/*
 * Folds the platform's two-part extended keys into one byte, reading on until a code fits.
 */
#include "tui/keys.h"

#include "platform/keyboard.h"

namespace tui {

uint8_t GetKey() {
    for (;;) {
        uint8_t c = platform::ReadKeyChar();
        if (c != 0) return c;
        uint8_t second = platform::ReadKeyChar();
        if (second <= 127) return static_cast<uint8_t>(128 + second);
    }
}

}  // namespace tui
