#include "platform/virtual/mouse_beep.h"

#include <utility>

#include "platform/speaker.h"

namespace platform {

namespace {

MouseDriver driver;
std::function<void(const MouseRegisters&)> callHook;

void Call(MouseRegisters& registers) {
    const MouseRegisters asked = registers;
    ServeMouseCall(driver, registers);
    if (callHook) callHook(asked);
}

const MouseBackend scriptedMouse = {Call};

std::vector<RecordedBeep> beeps;
bool sounding = false;

void StartTone(int16_t frequency_hz) {
    beeps.push_back({frequency_hz, 0});
    sounding = true;
}
void StopTone() {
    sounding = false;
}
void CountDelay(int16_t duration_ms) {
    if (sounding && duration_ms > 0) beeps.back().duration_ms += duration_ms;
}

const SpeakerBackend recorder = {StartTone, StopTone, CountDelay};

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
    beeps.clear();
    sounding = false;
    UseSpeaker(&recorder);
}

const std::vector<RecordedBeep>& RecordedBeeps() {
    return beeps;
}

}  // namespace platform
