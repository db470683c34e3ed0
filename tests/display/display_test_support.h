#pragma once
// The battle screen in memory for display tests: a user who acts only when the program waits for
// him (it shows the virtual mouse's pointer) and then clicks the virtual mouse or types on the
// scripted keyboard, text read back from the frame through the font, and small battles set up cell
// by cell.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "asm/redcode.h"
#include "platform/font8x8.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/speaker.h"
#include "platform/virtual/frame.h"
#include "platform/virtual/mouse_beep.h"
#include "platform/scripted_keys/scripted_keys.h"
#include "sim/battle.h"
#include "sim/core.h"
#include "sim/display/display.h"
#include "sim/display/pace.h"
#include "sim/display/stepping.h"
#include "sim/interactive/series.h"
#include "sim/interactive/settings.h"
#include "sim/interactive/warrior_slot.h"
#include "sim/loader.h"
#include "sim/menu/warrior_name.h"
#include "tests/sim/engine_fixture.h"

namespace displaytest {

// What the user does, one action each time the program waits.
struct Action {
    bool click = false;
    uint8_t key = 0;  // a key code as the toolkit names it (extended keys 128 + second code)
    int16_t x = 0, y = 0;
};

struct Scripted {
    std::deque<Action> actions;
    std::vector<std::pair<int16_t, int16_t>> pointerMoves;  // MouseSetPos calls
    int waits = 0;                      // times the program showed the pointer
    bool ranOut = false;                // the program waited after the last action
    std::vector<int32_t> cyclesAtWait;  // cyclesLeft each time the program waited
    std::vector<int16_t> cursorAtWait;
    std::function<void()> onWait;  // looks at the screen before each action
};
inline Scripted scripted;

inline void ReleaseNextAction() {
    ++scripted.waits;
    scripted.cyclesAtWait.push_back(simtest::battle.cyclesLeft);
    scripted.cursorAtWait.push_back(sim::display.cursor);
    if (scripted.onWait) scripted.onWait();
    if (scripted.actions.empty()) {
        // Esc ends the stepping mode, so a script that is too short fails instead of hanging.
        scripted.ranOut = true;
        platform::keyscript::Key(27);
        return;
    }
    const Action action = scripted.actions.front();
    scripted.actions.pop_front();
    if (action.click) {
        platform::PressVirtualMouse(action.x, action.y);
    } else {
        platform::keyscript::Key(action.key);  // typed: waiting until the program reads it
    }
}

// The virtual mouse's hook: the pointer's moves recorded, and the next action each time the
// pointer is shown.
inline void WatchMouseCall(const platform::MouseRegisters& asked) {
    if (asked.ax == 4) scripted.pointerMoves.emplace_back(asked.cx, asked.dx);
    if (asked.ax == 1) ReleaseNextAction();
}

inline void Key(uint8_t code) {
    scripted.actions.push_back({false, code, 0, 0});
}
inline void Keys(std::initializer_list<uint8_t> codes) {
    for (uint8_t code : codes)
        Key(code);
}
inline void Click(int16_t x, int16_t y) {
    scripted.actions.push_back({true, 0, x, y});
}
// A key (a toolkit code) pressed during the run, when the test battle's cyclesLeft is `cyclesLeft`
// as the program asks for a key; it is not one of the actions.
inline void PressAtCycle(int32_t cyclesLeft, uint8_t code) {
    platform::keyscript::PressWhen([cyclesLeft] { return simtest::battle.cyclesLeft == cyclesLeft; },
                                   code);
}

// One character of the frame's 8 x 8 text at (x, bottom) in `color`, by its glyph; '?' when no
// printable character has that shape.
inline char CharAt(int x, int bottom, uint8_t color) {
    uint8_t rows[8] = {};
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            if (platform::GetPixel(x + column, bottom - 8 + row) == color)
                rows[row] |= static_cast<uint8_t>(0x80 >> column);
    for (int code = 32; code < 127; ++code) {
        const uint8_t* glyph = platform::Glyph(static_cast<uint8_t>(code));
        if (std::equal(rows, rows + 8, glyph)) return static_cast<char>(code);
    }
    return '?';
}

// The text of `chars` character cells from (x, bottom), without trailing blanks.
inline std::string TextAt(int x, int bottom, int chars, uint8_t color = platform::White) {
    std::string text;
    for (int i = 0; i < chars && x + 8 * i + 8 <= platform::FrameWidth; ++i)
        text += CharAt(x + 8 * i, bottom, color);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Line i (0 to 14) of listing window n (1 to 3).
inline std::string WindowLine(int n, int i) {
    return TextAt((n - 1) * 200, 320 + 10 * i, 23);
}
// The colour behind line i of window n, right of any text.
inline uint8_t WindowBackground(int n, int i) {
    return platform::GetPixel(static_cast<int16_t>((n - 1) * 200 + 180),
                              static_cast<int16_t>(320 + 10 * i - 4));
}

inline sim::CoreCell Cell(uint8_t opcode, uint8_t aMode, int16_t a, uint8_t bMode, int16_t b) {
    return {redcode::PackCode(opcode, aMode, bMode), a, b};
}

// Warrior w (1 or 2) as `cells` from `at`, one task at its first cell.
inline void Place(int w, int16_t at, std::initializer_list<sim::CoreCell> cells) {
    int16_t a = at;
    for (const sim::CoreCell& cell : cells)
        simtest::core[a++ % sim::settings.coreSize] = cell;
    simtest::taskQueues[w - 1].entries[1].address = at;
    simtest::battle.position[w - 1] = at;
    if (w == 1) sim::display.cursor = at;
}

// The imp: one instruction that copies itself forward and runs on for ever.
inline sim::CoreCell Imp() {
    return Cell(redcode::MOV, redcode::Direct, 0, redcode::Direct, 1);
}
inline sim::CoreCell Dat() {
    return Cell(redcode::DAT, redcode::Immediate, 0, redcode::Immediate, 0);
}

// A clock for the pace that moves only when the run waits on it.
struct FakeClock {
    int64_t now_us = 0;
    int64_t slept_us = 0;
    int sleeps = 0;
};
inline FakeClock fakeClock;
inline int64_t FakeNow() {
    return fakeClock.now_us;
}
inline void FakeSleep(int64_t duration_us) {
    fakeClock.now_us += duration_us;
    fakeClock.slept_us += duration_us;
    ++fakeClock.sleeps;
}
inline const sim::PaceClock fakePaceClock = {FakeNow, FakeSleep};

// The interactive program's series, which the battle screen counts into.
inline sim::Series series;

// The battle's numbers from the settings, as the menu sets them before a battle.
inline void ConfigureFromSettings() {
    sim::ConfigureBattle(simtest::battle, sim::settings, sim::settings.loadAddress[0],
                         sim::settings.loadAddress[1]);
}

// The menu's road onto the battle screen for the test battle: its numbers from the settings,
// the names from the warrior slots.
inline bool InitDisplay() {
    ConfigureFromSettings();
    const std::string names[2] = {sim::WarriorDisplayName(1), sim::WarriorDisplayName(2)};
    return sim::InitBattleDisplay(simtest::battle, series.tally, names);
}
// The test battle run as the menu runs it, with the settings of the moment.
inline void RunBattle() {
    ConfigureFromSettings();
    sim::RunBattle(simtest::battle, series);
}
// The listing line of a cell of the test battle, in a core of coreSize cells.
inline std::string ListingAt(int16_t address, int coreSize) {
    simtest::battle.coreSize = coreSize;
    return sim::ListingText(simtest::battle, address);
}

class BattleScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::settings = sim::Settings{};
        sim::warriorSlots[0] = {"/home/red/imp.red", "/home/red/imp.rec", 1, sim::Ready};
        sim::warriorSlots[1] = {"dwarf.red", "dwarf.rec", 4, sim::Ready};
        series.tally = {0, 0, 0};
        series.battlesLeft = 0;
        simtest::battle.cyclesLeft = 0;
        sim::display.showTaskList = false;
        sim::display.breakpoint = -1;
        sim::ClearCore(simtest::core);
        sim::ResetQueue(simtest::taskQueues[0]);
        sim::ResetQueue(simtest::taskQueues[1]);
        fakeClock = FakeClock{};
        sim::UsePaceClock(&fakePaceClock);
        sim::SetPaceLevel(sim::PaceUnlimited);
        scripted = Scripted{};
        platform::UseVirtualGraphics();
        platform::keyscript::Use();
        // The user types only when the program shows the pointer: a read before that finds nothing.
        platform::keyscript::OnReadPastEnd(
            [] { ADD_FAILURE() << "the program read a key while none was waiting"; });
        platform::UseVirtualMouse();
        platform::OnVirtualMouseCall(WatchMouseCall);
        platform::UseBeepRecorder();
    }
    void TearDown() override {
        platform::UseGraphics(nullptr);
        platform::UseKeyboard(nullptr);
        platform::UseMouse(nullptr);
        platform::UseSpeaker(nullptr);
        sim::SetPaceLevel(0);
        sim::UsePaceClock(nullptr);
    }

    // The main loop's road into a battle: the screen, the first indicators, the battle.
    void Battle() {
        ASSERT_TRUE(displaytest::InitDisplay());
        sim::DrawCycleStatus(simtest::battle);
        displaytest::RunBattle();
    }
    // A stepping-mode battle that must have used every scripted action.
    void SteppedBattle() {
        Battle();
        EXPECT_FALSE(scripted.ranOut) << "the stepping mode waited after the last action";
        EXPECT_TRUE(scripted.actions.empty());
    }
};

}  // namespace displaytest
