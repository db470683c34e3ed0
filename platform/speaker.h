#pragma once
// The PC speaker: a tone of a frequency, a delay, silence. The default rings the terminal bell
// on the tone; a backend with sound (SDL audio, a test recorder) replaces it.
#include <cstdint>

namespace platform {

struct SpeakerBackend {
    void (*sound)(int16_t frequency_hz);  // start a tone
    void (*noSound)();                    // silence
    void (*delay)(int16_t duration_ms);   // wait
};

void UseSpeaker(const SpeakerBackend* backend);  // nullptr: back to the terminal bell
const SpeakerBackend* CurrentSpeaker();          // so that a backend can fall back on it

void Sound(int16_t frequency_hz);
void NoSound();
void Delay(int16_t duration_ms);

}  // namespace platform
