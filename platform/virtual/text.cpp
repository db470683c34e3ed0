/*
 * Runs the text screen without a terminal: the screen's hooks do nothing but log the bell, and
 * tests read the screen memory itself, cell by cell. Rows are built from cells, dumps from rows,
 * and snapshots are dumps taken when the key script reaches their mark. Sounds and bells share one
 * log, which keeps their order.
 */
#include "platform/virtual/text.h"

#include <cstdio>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/speaker.h"

namespace platform {

namespace {

std::vector<std::string> snapshots;
std::string speakerLog;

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
    keyscript::Clear();
    snapshots.clear();
    RefreshVirtualText();
}

void RefreshVirtualText() {
    SetVideoMode(3);
    UseScreen(&memoryScreen);
    keyscript::Use(true);
    UseSpeakerLog();
    ResetScreen();
}

void UseSpeakerLog() {
    speakerLog.clear();
    UseSpeaker(&recordingSpeaker);
}

// The snapshots and the speaker log are kept and can still be read afterwards.
void StopVirtualText() {
    UseScreen(nullptr);
    UseKeyboard(nullptr);
    UseSpeaker(nullptr);
}

void ScriptSnapshot(keyscript::Seen seen) {
    keyscript::Call([] { snapshots.push_back(DumpScreen()); }, seen);
}

// The list itself, not a copy: a later snapshot may move its strings, so don't hold a reference to
// one across further keys.
const std::vector<std::string>& Snapshots() {
    return snapshots;
}

std::string RowText(int row) {
    std::string characters;
    for (int column = 1; column <= ScreenColumns; ++column)
        characters += static_cast<char>(CellCharacter(ScreenCell(column, row)));
    // A glyph can take several bytes in UTF-8, so a byte's index in the result is not its column.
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
    // Two digits and the closing zero.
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

std::string DumpRowText(const std::string& dump, int row) {
    size_t start = 0;
    for (int r = 1; r < row && start != std::string::npos; ++r)
        start = dump.find('\n', start) + 1;
    return dump.substr(start, dump.find('\n', start) - start);
}

uint8_t DumpAttributeAt(const std::string& dump, int column, int row) {
    std::string hex =
        DumpRowText(dump, ScreenRows + row).substr(static_cast<size_t>(column - 1) * 2, 2);
    return static_cast<uint8_t>(std::stoi(hex, nullptr, 16));
}

const std::string& SpeakerLog() {
    return speakerLog;
}

}  // namespace platform
