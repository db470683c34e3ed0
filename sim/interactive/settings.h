#pragma once
// The interactive program's settings: one record for the program, most fields read from korvex.int
// at start, the load addresses and the display switch set from the menu.
#include <cstdint>
#include <cstdio>
#include <string>

#include "sim/parameters.h"

namespace sim {

// The battle's numbers (core size, cycles, task limit) come first in the file.
struct Settings : BattleParameters {
    int16_t warriorColor[2] = {2, 14};
    int16_t tieColor = 15;
    std::string editorCommand = "ted.com";  // at most 20 characters
    int16_t beepAtEnd = 0;
    uint8_t markWrites = 0;
    uint8_t markDecrements = 0;
    uint8_t markReads = 0;
    std::string macroCommand;           // at most 20 characters
    std::string fileMask;               // at most 20 characters
    std::string executeProgram;         // at most 255 characters
    std::string executeParameters;      // at most 255 characters
    int16_t loadAddress[2] = {-1, -1};  // negative: random
    bool displayOn = true;
};

// The settings of the running program, which the menu and the battle screen share.
extern Settings settings;

constexpr const char* SettingsFileName = "korvex.int";

// Where the numbers of a reading came from, for the caller's messages.
struct SettingsOrigin {
    bool fileMissing = false;   // no file: the fields kept their initial values
    int coreSizeLine = 0;       // file line the core size was read from (0: none)
    int maxTasksLine = 0;       // file line the task limit was read from (0: none)
    int badNumberLine = 0;      // first line whose number did not read (0: none)
    std::string badNumberText;  // the text found there instead of a number
    bool badNumberTooLarge = false;  // that text is a number, but beyond 32 bits
    int readError = 0;  // the system's error number when the file is there but cannot be read
};

// Reads the settings file into `values`. A missing file leaves their initial values and says
// fileMissing. A field that does not read as a number zeroes it and every later number and empties
// every later text. Values are not checked here: see SettingsLimitError.
SettingsOrigin ReadSettings(const char* fileName, Settings& values);

// The same from an open file (for tests and fuzzing).
SettingsOrigin ReadSettingsFrom(std::FILE* file, Settings& values);

// Empty when the file could be read (or is missing) and the core size and the task limit are
// usable; otherwise one line naming the file and why it cannot be read, or the line, the value
// and the allowed range.
std::string SettingsLimitError(const char* fileName, const Settings& values,
                               const SettingsOrigin& origin);

}  // namespace sim
