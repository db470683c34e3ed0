#pragma once
// A mouse that a test script presses, and a speaker that records the tones instead of playing them.
#include <cstdint>
#include <vector>

#include "platform/mouse.h"

namespace platform {

// Installs the scripted mouse driver, reset and with no presses.
void UseVirtualMouse();
// One click of the left button at (x, y) on the graphics screen.
void PressVirtualMouse(int16_t x, int16_t y);
const MouseDriver& VirtualMouse();

struct RecordedBeep {
    int16_t frequency_hz;
    int32_t duration_ms;  // the delays while the tone sounded
    bool operator==(const RecordedBeep&) const = default;
};

// Installs the recorder, empty. Delays return at once.
void UseBeepRecorder();
const std::vector<RecordedBeep>& RecordedBeeps();

}  // namespace platform
