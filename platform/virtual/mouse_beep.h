#pragma once
// A mouse that a test script presses, and a speaker that records the tones instead of playing them.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/mouse.h"

namespace platform {

// Installs the scripted mouse driver, reset, with no presses and no hook.
void UseVirtualMouse();
// One click of the left button at (x, y) on the graphics screen.
void PressVirtualMouse(int16_t x, int16_t y);
const MouseDriver& VirtualMouse();
// Runs after each call of the driver, with the registers as the program passed them: a test that
// acts when the program shows the pointer (function 1), or that records where it was moved to
// (function 4).
void OnVirtualMouseCall(std::function<void(const MouseRegisters& asked)> hook);

struct RecordedBeep {
    int16_t frequency_hz;
    int32_t duration_ms;  // the delays while the tone sounded
    bool operator==(const RecordedBeep&) const = default;
};

// Installs the tests' speaker (UseSpeakerLog), its log emptied. Delays return at once.
void UseBeepRecorder();
// The tones in SpeakerLog, each with the delays while it sounded.
std::vector<RecordedBeep> RecordedBeeps();

}  // namespace platform
