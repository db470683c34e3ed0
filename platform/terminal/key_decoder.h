#pragma once
// Turns the bytes a terminal sends into PC key bytes: an ordinary key as its character, an
// extended key as 0 followed by its second code (F1 0;59, Up 0;72, Del 0;83 ...). Pure: the caller
// hands in the bytes and the time that passed, and gets the finished keys.
#include <string>
#include <string_view>

namespace platform {

// How long a lone Esc waits for the rest of a sequence before it counts as the Esc key.
constexpr int EscapeDelayMs = 25;

struct KeyDecoder {
    std::string pending;  // the start of a sequence still waiting for its end
    int waitedMs = 0;     // how long it has waited
};

// `bytes` arrived `elapsedMs` after the previous call (or no bytes: only time passed). Appends the
// keys that are complete now to `keys`.
void DecodeKeys(KeyDecoder& decoder, std::string_view bytes, int elapsedMs, std::string& keys);

// Milliseconds until the pending bytes count as keys of their own; -1 when nothing is pending.
int DecoderTimeout(const KeyDecoder& decoder);

}  // namespace platform
