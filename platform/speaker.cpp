#include "platform/speaker.h"

#include <unistd.h>

#include <chrono>
#include <thread>

namespace platform {

namespace {

void BellSound(int16_t) {
    // The bell goes to the controlling terminal's output; a failed write just means no bell.
    [[maybe_unused]] ssize_t ignored = write(STDOUT_FILENO, "\a", 1);
}
void BellNoSound() {}
void SleepDelay(int16_t duration_ms) {
    if (duration_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(duration_ms));
}

const SpeakerBackend terminalBell = {BellSound, BellNoSound, SleepDelay};
const SpeakerBackend* speaker = &terminalBell;  // the backend in use

}  // namespace

void UseSpeaker(const SpeakerBackend* backend) {
    speaker = backend != nullptr ? backend : &terminalBell;
}

void Sound(int16_t frequency_hz) {
    speaker->sound(frequency_hz);
}
void NoSound() {
    speaker->noSound();
}
void Delay(int16_t duration_ms) {
    speaker->delay(duration_ms);
}

}  // namespace platform
