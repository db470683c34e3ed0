#include "platform/scripted_keys/scripted_keys.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

#include "platform/keyboard.h"

namespace platform::keyscript {

namespace {

constexpr int StuckReads = 10000;
constexpr uint8_t Esc = 27;

struct Entry {
    int byte;  // the key byte, or -1 for a call
    Seen seen;
    std::function<void()> call;
};

struct Conditional {
    std::function<bool()> condition;
    uint8_t code;
};

std::deque<Entry> script;
std::vector<Conditional> conditional;
std::function<void()> pastEndHook;
int reads = 0;
int polls = 0;
int pollsSinceRead = 0;  // questions since the last key read: what Seen counts
int readsPastEnd = 0;

void PushKey(uint8_t code, Seen seen) {
    if (code > 127) {
        script.push_back({0, seen, {}});
        // The second byte is there as soon as the first is read, and is seen as a typed key is.
        script.push_back({code - 128, seen.polls < 0 ? OnlyByRead : AtOnce, {}});
    } else {
        script.push_back({code, seen, {}});
    }
}

bool Due(const Entry& entry) {
    return entry.seen.polls >= 0 && pollsSinceRead > entry.seen.polls;
}

// Keys whose condition holds now join the queue, in the order they were scripted.
void PressDueKeys() {
    for (size_t i = 0; i < conditional.size();) {
        if (conditional[i].condition()) {
            const uint8_t code = conditional[i].code;
            conditional.erase(conditional.begin() + static_cast<std::ptrdiff_t>(i));
            PushKey(code, AtOnce);
        } else {
            ++i;
        }
    }
}

// Runs the calls at the front: all of them for a read, the due ones for a question.
void RunCalls(bool reading) {
    while (!script.empty() && script.front().byte < 0 && (reading || Due(script.front()))) {
        std::function<void()> call = std::move(script.front().call);
        script.pop_front();  // first, so that the call may script more
        if (call) call();
    }
}

bool ScriptedKeyWaiting() {
    ++polls;
    ++pollsSinceRead;
    PressDueKeys();
    RunCalls(false);
    return !script.empty() && script.front().byte >= 0 && Due(script.front());
}

uint8_t ScriptedReadChar() {
    ++reads;
    pollsSinceRead = 0;
    PressDueKeys();
    RunCalls(true);
    if (script.empty() && pastEndHook) {
        const std::function<void()> hook = pastEndHook;  // the hook may set another
        hook();
        PressDueKeys();
        RunCalls(true);
    }
    if (script.empty()) {
        if (++readsPastEnd == 1) std::fprintf(stderr, "virtual keyboard: the key script ran out\n");
        if (readsPastEnd > StuckReads) {
            std::fprintf(stderr, "virtual keyboard: still reading keys after the script ran out\n");
            std::abort();
        }
        return Esc;
    }
    const auto byte = static_cast<uint8_t>(script.front().byte);
    script.pop_front();
    return byte;
}

const KeyboardBackend scriptedKeyboard = {ScriptedKeyWaiting, ScriptedReadChar, true};

}  // namespace

void Use(bool keepScript) {
    if (!keepScript) Clear();
    UseKeyboard(&scriptedKeyboard);
}

void Clear() {
    script.clear();
    conditional.clear();
    pastEndHook = nullptr;
    reads = 0;
    polls = 0;
    pollsSinceRead = 0;
    readsPastEnd = 0;
}

void Bytes(std::string_view bytes, Seen seen) {
    for (char c : bytes)
        script.push_back({static_cast<uint8_t>(c), seen, {}});
}

void Key(uint8_t code, Seen seen) {
    PushKey(code, seen);
}

void Keys(std::initializer_list<uint8_t> codes, Seen seen) {
    for (uint8_t code : codes)
        PushKey(code, seen);
}

void Call(std::function<void()> call, Seen seen) {
    script.push_back({-1, seen, std::move(call)});
}

void PressWhen(std::function<bool()> condition, uint8_t code) {
    conditional.push_back({std::move(condition), code});
}

void OnReadPastEnd(std::function<void()> hook) {
    pastEndHook = std::move(hook);
}

int Reads() {
    return reads;
}
int Polls() {
    return polls;
}

size_t EntriesLeft() {
    return script.size();
}

bool RanOut() {
    return readsPastEnd > 0;
}

}  // namespace platform::keyscript
