#include "tests/menu/menu_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/keyboard.h"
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

namespace {

struct Entry {
    int byte;   // the key byte, or -1 for a snapshot
    int polls;  // -1: seen only by a read; otherwise KeyWaiting sees it after this many asks
};

std::deque<Entry> script;
std::vector<std::string> snapshots;
int pollsSinceRead = 0;
int readsPastEnd = 0;

// Snapshots at the front that are due now.
void TakeDueSnapshots(bool reading) {
    while (!script.empty() && script.front().byte < 0 &&
           (reading || (script.front().polls >= 0 && pollsSinceRead >= script.front().polls))) {
        snapshots.push_back(platform::DumpScreen());
        script.pop_front();
    }
}

bool TestKeyWaiting() {
    ++pollsSinceRead;
    TakeDueSnapshots(false);
    return !script.empty() && script.front().byte >= 0 && script.front().polls >= 0 &&
           pollsSinceRead >= script.front().polls;
}

uint8_t TestReadChar() {
    TakeDueSnapshots(true);
    pollsSinceRead = 0;
    if (script.empty()) {
        if (++readsPastEnd > 1000) {
            std::fprintf(stderr, "menu test: the program still reads keys after the script\n");
            std::abort();
        }
        return tui::KeyEsc;
    }
    const uint8_t c = static_cast<uint8_t>(script.front().byte);
    script.pop_front();
    return c;
}

const platform::KeyboardBackend testKeyboard = {TestKeyWaiting, TestReadChar, true};

}  // namespace

void Type(const std::string& bytes) {
    for (char c : bytes)
        script.push_back({static_cast<uint8_t>(c), -1});
}

void TypeKey(uint8_t code) {
    if (code > 127) {
        script.push_back({0, -1});
        script.push_back({code - 128, -1});
    } else {
        script.push_back({code, -1});
    }
}

void PressDuringBattle(uint8_t code, int polls) {
    script.push_back({code, polls});
}

void Snapshot() {
    script.push_back({-1, -1});
}

void SnapshotDuringBattle(int polls) {
    script.push_back({-1, polls});
}

const std::vector<std::string>& Snapshots() {
    return snapshots;
}

std::string Row(const std::string& dump, int row) {
    std::string text = platform::DumpRowText(dump, row);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string Text(const std::string& dump) {
    std::string text;
    for (int row = 1; row <= 25; ++row)
        text += Row(dump, row) + "\n";
    return text;
}

void MenuTest::SetUp() {
    char buffer[4096];
    previousDir = getcwd(buffer, sizeof buffer) != nullptr ? buffer : ".";
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    script.clear();
    snapshots.clear();
    pollsSinceRead = 0;
    readsPastEnd = 0;
    FreshScreen();
    platform::UseVirtualGraphics(false);
    platform::UseVirtualMouse();
    unsetenv("KORVEX_SEED");
}

void MenuTest::TearDown() {
    EXPECT_EQ(readsPastEnd, 0) << "the program read more keys than the test scripted";
    EXPECT_TRUE(script.empty()) << "keys of the script were left unread";
    platform::StopVirtualText();
    unsetenv("KORVEX_SEED");
    EXPECT_EQ(chdir(previousDir.c_str()), 0);
}

void MenuTest::FreshScreen() {
    platform::UseVirtualText();
    platform::UseKeyboard(&testKeyboard);
}

void MenuTest::Write(const std::string& name, const std::string& text) const {
    testsupport::WriteFile(dir.File(name), text);
}

void MenuTest::Script(const std::string& name, const std::string& body) const {
    Write(name, "#!/bin/sh\n" + body);
    chmod(dir.File(name).c_str(), 0755);
}

bool MenuTest::Exists(const std::string& name) const {
    struct stat info {};
    return stat(dir.File(name).c_str(), &info) == 0;
}

std::string MenuTest::Read(const std::string& name) const {
    return testsupport::ReadFile(dir.File(name));
}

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
    Type("\r");
    Type(std::string(1, letter));
    Type("\r");
}

void MenuTest::PickByName(const std::string& name) {
    // The name window starts with the mask and the cursor on its first character.
    for (int i = 0; i < 20; ++i)
        TypeKey(tui::KeyDel);
    Type(name + "\r");
    // The list: ".." first, then the one file.
    TypeKey(tui::KeyDown);
    Type("\r");
}

}  // namespace menutest
