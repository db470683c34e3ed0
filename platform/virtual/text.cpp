#include "platform/virtual/text.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/speaker.h"

namespace platform {

namespace {

constexpr int StuckReads = 10000;

std::deque<uint8_t> script;
int readsPastEnd = 0;
std::string speakerLog;

bool ScriptWaiting() {
    return !script.empty();
}

uint8_t ScriptRead() {
    if (script.empty()) {
        if (++readsPastEnd == 1) std::fprintf(stderr, "virtual keyboard: the key script ran out\n");
        if (readsPastEnd > StuckReads) {
            std::fprintf(stderr, "virtual keyboard: still reading keys after the script ran out\n");
            std::abort();
        }
        return 27;
    }
    uint8_t c = script.front();
    script.pop_front();
    return c;
}

const KeyboardBackend scriptKeyboard = {ScriptWaiting, ScriptRead, true};

void Nothing() {}
void Bell() {
    speakerLog += "bell;";
}
const ScreenBackend memoryScreen = {Nothing, Nothing, Nothing, Nothing, Bell};

void LogSound(int16_t frequency) {
    speakerLog += "sound " + std::to_string(frequency) + ";";
}
void LogNoSound() {
    speakerLog += "nosound;";
}
void LogDelay(int16_t ms) {
    speakerLog += "delay " + std::to_string(ms) + ";";
}
const SpeakerBackend recordingSpeaker = {LogSound, LogNoSound, LogDelay};

}  // namespace

void UseVirtualText() {
    script.clear();
    readsPastEnd = 0;
    speakerLog.clear();
    SetVideoMode(3);
    UseScreen(&memoryScreen);
    UseKeyboard(&scriptKeyboard);
    UseSpeaker(&recordingSpeaker);
    ResetScreen();
}

void StopVirtualText() {
    UseScreen(nullptr);
    UseKeyboard(nullptr);
    UseSpeaker(nullptr);
}

void ScriptKeyBytes(std::string_view bytes) {
    for (char c : bytes)
        script.push_back(static_cast<uint8_t>(c));
}

void ScriptKeys(std::initializer_list<uint8_t> codes) {
    for (uint8_t code : codes) {
        if (code > 127) {
            script.push_back(0);
            script.push_back(static_cast<uint8_t>(code - 128));
        } else {
            script.push_back(code);
        }
    }
}

void ScriptText(std::string_view text) {
    ScriptKeyBytes(text);
}

size_t KeysLeft() {
    return script.size();
}
bool KeyScriptExhausted() {
    return readsPastEnd > 0;
}

std::string RowText(int row) {
    std::string characters;
    for (int column = 1; column <= ScreenColumns; ++column)
        characters += static_cast<char>(CellCharacter(ScreenCell(column, row)));
    return Cp437ToUtf8(characters);
}

std::string RowTextTrimmed(int row) {
    std::string text = RowText(row);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

uint8_t AttributeAt(int column, int row) {
    return CellAttribute(ScreenCell(column, row));
}

std::string DumpScreen() {
    std::string out;
    for (int row = 1; row <= ScreenRows; ++row)
        out += RowText(row) + "\n";
    char hex[3];
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            std::snprintf(hex, sizeof hex, "%02X", AttributeAt(column, row));
            out += hex;
        }
        out += "\n";
    }
    return out;
}

const std::string& SpeakerLog() {
    return speakerLog;
}

}  // namespace platform
