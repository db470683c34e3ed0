/*
 * Runs the interactive menu against virtual text, graphics and mouse, inside the directory held by
 * the fixture. A test writes its files and settings, queues keys, starts the menu, and reads the
 * results from files or from a screen dump turned into plain rows. Keys must be queued before the
 * run, and teardown fails the test if the script ran out or was not used up.
 */
#include "tests/menu/menu_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/keyboard.h"
#include "platform/scripted_keys/scripted_keys.h"
#include "platform/virtual/frame.h"
#include "platform/virtual/mouse_beep.h"
#include "platform/virtual/text.h"
#include "sim/menu/menu.h"
#include "tui/keys.h"

namespace menutest {

const char* const ImpSource = "imp     mov 0, 1\n";
const char* const StoneSource =
    "start   add #4, ptr\n"
    "        mov <2, @ptr\n"
    "        jmp start\n"
    "ptr     dat #0\n";

// Trailing spaces are removed, so expected rows need no padding and a blank row compares equal to
// an empty string.
std::string Row(const std::string& dump, int row) {
    std::string text = platform::DumpRowText(dump, row);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Rows count from 1, and blank ones keep their newline, so the result has 25 lines whatever the
// screen shows.
std::string Text(const std::string& dump) {
    std::string text;
    for (int row = 1; row <= 25; ++row)
        text += Row(dump, row) + "\n";
    return text;
}

void MenuTest::SetUp() {
    char buffer[4096];
    // If the current directory cannot be read, "." makes the later return a harmless step to the
    // same place.
    previousDir = getcwd(buffer, sizeof buffer) != nullptr ? buffer : ".";
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    platform::UseVirtualText();  // an empty key script, no snapshots
    FreshScreen();
    platform::UseVirtualGraphics(false);
    platform::UseVirtualMouse();
    unsetenv("KORVEX_SEED");
    unsetenv("KORVEX_DIALECT");
}

// The environment variables are cleared again so that a value set by one test does not reach the
// next, and the old directory is restored for the same reason.
void MenuTest::TearDown() {
    EXPECT_FALSE(keyscript::RanOut()) << "the program read more keys than the test scripted";
    EXPECT_EQ(keyscript::EntriesLeft(), 0u) << "keys of the script were left unread";
    platform::StopVirtualText();
    unsetenv("KORVEX_SEED");
    unsetenv("KORVEX_DIALECT");
    EXPECT_EQ(chdir(previousDir.c_str()), 0);
}

void MenuTest::FreshScreen() {
    platform::RefreshVirtualText();
}

void MenuTest::Write(const std::string& name, const std::string& text) const {
    testsupport::WriteFile(dir.File(name), text);
}

// The first line and mode 0755 let the file be started directly as a program.
void MenuTest::Script(const std::string& name, const std::string& body) const {
    Write(name, "#!/bin/sh\n" + body);
    chmod(dir.File(name).c_str(), 0755);
}

// A directory counts as existing too, and any failure of stat reads as absent.
bool MenuTest::Exists(const std::string& name) const {
    struct stat info {};
    return stat(dir.File(name).c_str(), &info) == 0;
}

std::string MenuTest::Read(const std::string& name) const {
    return testsupport::ReadFile(dir.File(name));
}

// The file holds twelve values told apart by their line position alone. An empty argument still
// takes up its line, while a line break inside one would shift all the values after it.
void MenuTest::Settings(const std::string& macro, const std::string& execute,
                        const std::string& parameters, int cycles, int beep,
                        const std::string& editor) const {
    Write("korvex.int", "8000\r\n" + std::to_string(cycles) + "\r\n800\r\n" + editor +
                            "\r\n2\r\n14\r\n" + std::to_string(beep) + "\r\n0 0 0\r\n" + macro +
                            "\r\n*.red\r\n" + execute + "\r\n" + parameters + "\r\n");
}

int MenuTest::RunKorvex() {
    return sim::RunInteractive(nullptr);
}

void MenuTest::Pick(char letter) {
    keyscript::Bytes("\r", OnlyByRead);
    keyscript::Key(static_cast<uint8_t>(letter), OnlyByRead);
    keyscript::Bytes("\r", OnlyByRead);
}

// Twenty deletes empty the field as long as the mask has no more than 20 characters; a longer one
// would leave its tail behind the typed name.
void MenuTest::PickByName(const std::string& name) {
    // The name window starts with the mask and the cursor on its first character.
    for (int i = 0; i < 20; ++i)
        keyscript::Key(tui::KeyDel, OnlyByRead);
    // The name takes the place of the mask, so it must match exactly one file for the fixed key
    // steps below to land on it.
    keyscript::Bytes(name + "\r", OnlyByRead);
    // The list: ".." first, then the one file.
    keyscript::Key(tui::KeyDown, OnlyByRead);
    // One step down has left "..", so Enter takes the file.
    keyscript::Bytes("\r", OnlyByRead);
}

}  // namespace menutest
