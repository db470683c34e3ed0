#pragma once
// The mouse driver's five functions and the speaker's beep. With no driver the mouse calls have
// no effect: MouseReset answers false and MouseGetPress 0 presses.
#include <cstdint>

namespace tui {

bool MouseReset();  // true when a driver is present
void MouseShow();
void MouseHide();
void MouseSetPos(int16_t x, int16_t y);
// The left-button presses since the previous call; x and y: where the last of them was.
int16_t MouseGetPress(int16_t& x, int16_t& y);

// A tone of `frequency` hertz for `duration` milliseconds; returns when it has ended.
void Beep(int16_t frequency, int16_t duration);

}  // namespace tui
