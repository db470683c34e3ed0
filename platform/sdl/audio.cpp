#include <chrono>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/speaker.h"

namespace platform::sdl {

namespace {

// The tone through SDL audio, one for the program. Samples are queued from the program's own
// thread: SDL plays them on, no callback runs ours.
struct {
    SDL_AudioDeviceID device = 0;  // 0: none open
    bool tried = false;            // an open was tried since the last CloseAudio
    int sampleRate = 0;            // the device's
    // The speaker before SDL's, for machines without sound.
    const SpeakerBackend* fallback = nullptr;
    int16_t toneHz = 0;  // 0: silent
    double phase = 0;    // of the square wave, in periods, kept so that tones join without a click
} audio;

bool OpenAudio() {
    if (audio.tried) return audio.device != 0;
    audio.tried = true;
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    SDL_AudioSpec obtained;
    audio.device =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    audio.sampleRate = obtained.freq;
    SDL_PauseAudioDevice(audio.device, 0);
    return true;
}

void Sound(int16_t frequency_hz) {
    if (!OpenAudio()) return audio.fallback->sound(frequency_hz);
    audio.toneHz = frequency_hz > 0 ? frequency_hz : 0;
}

void NoSound() {
    if (!OpenAudio()) return audio.fallback->noSound();
    audio.toneHz = 0;
}

// The tone sounds for as long as the program waits: that stretch of the wave is queued.
void Delay(int16_t duration_ms) {
    if (audio.device == 0 && audio.tried) return audio.fallback->delay(duration_ms);
    if (duration_ms <= 0) return;
    if (audio.device != 0 && audio.toneHz > 0) {
        std::vector<int16_t> samples(static_cast<size_t>(audio.sampleRate) * duration_ms / 1000);
        const double step = static_cast<double>(audio.toneHz) / audio.sampleRate;
        for (int16_t& sample : samples) {
            sample = audio.phase < 0.5 ? 4000 : -4000;
            audio.phase += step;
            if (audio.phase >= 1) audio.phase -= 1;
        }
        SDL_QueueAudio(audio.device, samples.data(), static_cast<Uint32>(samples.size() * 2));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(duration_ms));
}

const SpeakerBackend sdlSpeaker = {Sound, NoSound, Delay};

}  // namespace

void InstallAudio() {
    audio.fallback = CurrentSpeaker();
    if (audio.fallback == &sdlSpeaker) return;
    UseSpeaker(&sdlSpeaker);
}

void CloseAudio() {
    if (audio.device != 0) SDL_CloseAudioDevice(audio.device);
    if (audio.tried) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio.device = 0;
    audio.tried = false;
}

}  // namespace platform::sdl

namespace platform {
bool SdlAudioOpen() {
    return sdl::audio.device != 0;
}
}  // namespace platform
