#include <chrono>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/speaker.h"

namespace platform::sdl {

namespace {

// Samples are queued from the program's own thread: SDL plays them on, no callback runs ours.
SDL_AudioDeviceID device = 0;
bool audioTried = false;
int sampleRate = 0;
const SpeakerBackend* fallback = nullptr;  // the speaker before SDL's, for machines without sound

int16_t toneHz = 0;  // 0: silent
double phase = 0;    // of the square wave, in periods, kept so that tones join without a click

bool OpenAudio() {
    if (audioTried) return device != 0;
    audioTried = true;
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    SDL_AudioSpec obtained;
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    sampleRate = obtained.freq;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void Sound(int16_t frequency_hz) {
    if (!OpenAudio()) return fallback->sound(frequency_hz);
    toneHz = frequency_hz > 0 ? frequency_hz : 0;
}

void NoSound() {
    if (!OpenAudio()) return fallback->noSound();
    toneHz = 0;
}

// The tone sounds for as long as the program waits: that stretch of the wave is queued.
void Delay(int16_t duration_ms) {
    if (device == 0 && audioTried) return fallback->delay(duration_ms);
    if (duration_ms <= 0) return;
    if (device != 0 && toneHz > 0) {
        std::vector<int16_t> samples(static_cast<size_t>(sampleRate) * duration_ms / 1000);
        const double step = static_cast<double>(toneHz) / sampleRate;
        for (int16_t& sample : samples) {
            sample = phase < 0.5 ? 4000 : -4000;
            phase += step;
            if (phase >= 1) phase -= 1;
        }
        SDL_QueueAudio(device, samples.data(), static_cast<Uint32>(samples.size() * 2));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(duration_ms));
}

const SpeakerBackend sdlSpeaker = {Sound, NoSound, Delay};

}  // namespace

void InstallAudio() {
    fallback = CurrentSpeaker();
    if (fallback == &sdlSpeaker) return;
    UseSpeaker(&sdlSpeaker);
}

void CloseAudio() {
    if (device != 0) SDL_CloseAudioDevice(device);
    if (audioTried) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = 0;
    audioTried = false;
}

}  // namespace platform::sdl

namespace platform {
bool SdlAudioOpen() {
    return sdl::device != 0;
}
}  // namespace platform
