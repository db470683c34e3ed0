#pragma once
// The interactive program run in-process on the virtual screen, in a folder of its own, its keys
// from the scripted keyboard.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/scripted_keys/scripted_keys.h"
#include "platform/virtual/text.h"
#include "tests/support/run_program.h"

namespace menutest {

// The program reads its keys when it waits for one, so the tests script them
// keyscript::OnlyByRead (a battle's questions do not see them), a key pressed during a battle
// keyscript::AfterPolls(n), and the screens to look at with platform::ScriptSnapshot.
namespace keyscript = platform::keyscript;
using keyscript::OnlyByRead;

// Row (1 to 25) of a snapshot, without trailing blanks.
std::string Row(const std::string& dump, int row);
// The text rows of a snapshot, joined by line ends.
std::string Text(const std::string& dump);

struct MenuTest : testing::Test {
    testsupport::TempDir dir;
    std::string previousDir;

    void SetUp() override;
    void TearDown() override;

    void Write(const std::string& name, const std::string& text) const;
    // A shell script `name` (made executable) with `body` after its first line.
    void Script(const std::string& name, const std::string& body) const;
    bool Exists(const std::string& name) const;
    std::string Read(const std::string& name) const;
    // korvex.int with the given macro command, file mask, Execute program and template.
    void Settings(const std::string& macro = "", const std::string& execute = "",
                  const std::string& parameters = "", int cycles = 80000, int beep = 0,
                  const std::string& editor = "ted.com") const;
    // A blank virtual screen and an empty speaker log; the key script stays.
    static void FreshScreen();
    // Runs the program to its end; the exit status.
    int RunKorvex();
    // Picker keys: accept the mask, jump to the first file starting with `letter`, choose it.
    static void Pick(char letter);
    // Picker keys: type `name` over the mask and choose the one file it lists.
    static void PickByName(const std::string& name);
};

// Two small warriors: an imp (1 line) and a stone (4 lines) that bombs it.
extern const char* const ImpSource;
extern const char* const StoneSource;

}  // namespace menutest
