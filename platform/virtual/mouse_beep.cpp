/*
 * Keeps one mouse driver that the test's clicks and the program's calls both work on, and turns
 * the speaker's text log back into a list of tones.
 */
#include "platform/virtual/mouse_beep.h"

#include <utility>

#include "platform/speaker.h"
#include "platform/virtual/text.h"

namespace platform {

namespace {

MouseDriver driver;
std::function<void(const MouseRegisters&)> callHook;

void Call(MouseRegisters& registers) {
    // Copied first because serving the call can overwrite the registers with its answers, and the
    // hook is to see the question.
    const MouseRegisters asked = registers;
    ServeMouseCall(driver, registers);
    if (callHook) callHook(asked);
}

const MouseBackend scriptedMouse = {Call};

}  // namespace

void UseVirtualMouse() {
    driver = MouseDriver{};
    callHook = nullptr;
    UseMouse(&scriptedMouse);
}

void PressVirtualMouse(int16_t x, int16_t y) {
    MouseButtonDown(driver, 0, x, y);
    MouseButtonUp(driver, 0);
}

const MouseDriver& VirtualMouse() {
    return driver;
}

void OnVirtualMouseCall(std::function<void(const MouseRegisters& asked)> hook) {
    callHook = std::move(hook);
}

void UseBeepRecorder() {
    UseSpeakerLog();
}

// Parsed afresh from the whole log: "sound 300;delay 100;delay 50;nosound;delay 20;" gives one
// beep of 300 Hz and 150 ms, as the last delay falls in silence.
std::vector<RecordedBeep> RecordedBeeps() {
    std::vector<RecordedBeep> beeps;
    bool sounding = false;
    const std::string& log = SpeakerLog();
    for (size_t start = 0; start < log.size();) {
        size_t end = log.find(';', start);
        if (end == std::string::npos) end = log.size();
        const std::string call = log.substr(start, end - start);
        start = end + 1;
        if (call.rfind("sound ", 0) == 0) {
            beeps.push_back({static_cast<int16_t>(std::stoi(call.substr(6))), 0});
            sounding = true;
        } else if (call == "nosound") {
            sounding = false;
        } else if (call.rfind("delay ", 0) == 0) {
            const int duration_ms = std::stoi(call.substr(6));
            // `sounding` is set only after a beep was added, so back() has an element here.
            if (sounding && duration_ms > 0) beeps.back().duration_ms += duration_ms;
        }
    }
    return beeps;
}

}  // namespace platform
