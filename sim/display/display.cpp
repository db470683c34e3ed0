// The fixed parts of the battle screen and the drawings the engine asks for while a battle runs.
#include "sim/display/display.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/runtime_error.h"
#include "platform/screen.h"
#include "sim/battle.h"
#include "sim/core.h"
#include "sim/display/display_text.h"
#include "sim/display/pace.h"
#include "sim/display/stepping.h"
#include "sim/execute.h"
#include "sim/interactive/settings.h"
#include "tui/keys.h"
#include "tui/menus.h"
#include "tui/mouse.h"

namespace sim {

DisplayState display;

namespace {

constexpr int16_t TaskBarRow[2] = {15, 19};
constexpr int16_t CycleLineRow = 23;
constexpr int16_t CyclesPerPixel = 150;
constexpr const char* KeyHelp = "Cr Space Esc Backspace F1 Ins Del Crsr PgUp PgDn Home End 1 2 3";
constexpr int16_t PaceX = 480;  // right of the tally, up to the edge
constexpr int16_t TopTextY = 10;
// Each counter of the tally has the 40 pixels up to the next one: 5 characters.
constexpr int16_t TallyFieldWidth = 40;
constexpr size_t TallyFieldChars = TallyFieldWidth / platform::CharWidth;

uint8_t WarriorColor(int w) {
    return static_cast<uint8_t>(settings.warriorColor[w] & 15);
}

// Moves the tip of each task bar instead of redrawing the bar. That is enough because a warrior
// steps at most once a cycle, so its count changes by one at most: from 5 to 4, column 4 is
// coloured and column 5 blackened.
void DrawTaskPixels(const Battle& battle) {
    for (int w = 0; w < 2; ++w) {
        const int16_t n = battle.queues[w].count;
        platform::PutPixel(n, TaskBarRow[w], WarriorColor(w));
        platform::PutPixel(static_cast<int16_t>(n + 1), TaskBarRow[w], platform::Black);
    }
}

// Column of the cycle line for a number of cycles: 80000 / 150 + 2 = 535. Clamping before the cast
// keeps a huge budget from wrapping in 16 bits; -1 and 640 lie just outside the screen.
int16_t CycleLineX(int32_t cycles) {
    return static_cast<int16_t>(std::clamp<int32_t>(cycles / CyclesPerPixel + 2, -1, 640));
}

}  // namespace

void DrawPace() {
    platform::SetFillStyle(platform::SolidFill, platform::Black);
    platform::Bar(PaceX, TopTextY - platform::CharHeight, platform::FrameWidth - 1, TopTextY - 1);
    platform::SetColor(platform::LightGray);
    platform::OutTextXY(PaceX, TopTextY, PaceText());
}

namespace {

// "+" and "-" change the pace while a run goes on; any other key is left to stop the run.
void TakePaceKeys() {
    // Peeking first leaves any other key in the buffer, where RunAutomatically's KeyWaiting test
    // finds it and stops.
    for (int key = platform::PeekKeyChar(); key == '+' || key == '-';
         key = platform::PeekKeyChar()) {
        PaceKey(platform::ReadKeyChar());
        DrawPace();
    }
}

}  // namespace

void PrintCounters(const Battle& battle) {
    platform::GotoXY(25, tui::menus.statusRow - 2);
    if (battle.cyclesLeft % CountersEvery != 0) return;
    char line[40];
    std::snprintf(line, sizeof line, "%6d %6d %6d", battle.queues[0].count, battle.queues[1].count,
                  static_cast<int>(battle.cyclesLeft));
    platform::WriteText(line);
}

namespace {

std::string WindowTitle(const std::string (&names)[2]) {
    return "korvex: " + tui::TrimRight(names[0]) + " vs " + tui::TrimRight(names[1]);
}

}  // namespace

// Division rounds down, so the + 1 makes room for a partly filled last row: 8000 cells give (53 +
// 1) * 4 + 30 = 246, below cell 7999, whose square ends at 244. A multiple of 150 leaves one row
// empty.
int16_t MapFrameBottom() {
    return static_cast<int16_t>((settings.coreSize / CellsPerRow + 1) * 4 + MapTop);
}

bool InitBattleDisplay(const Battle& battle, const BattleTally& tally,
                       const std::string (&names)[2]) {
    if (!settings.displayOn) {
        platform::GotoXY(1, tui::menus.statusRow - 2);
        platform::WriteText("Task1 Task2 Cycles : ");
        display.beforeFirstCycle = true;
        return true;
    }
    platform::SetGraphicsTitle(WindowTitle(names));
    if (platform::InitGraph() != platform::GrOk) return false;
    platform::SetColor(platform::White);
    platform::Rectangle(3, 28, 605, MapFrameBottom());
    // From here on y is the lower edge of a text. DrawPace, DrawTally and DrawMarkLegend count on
    // this setting, as does the blanking bar in DrawPace, which covers the rows just above
    // TopTextY.
    platform::SetTextJustify(platform::LeftText, platform::BottomText);
    for (int w = 0; w < 2; ++w) {
        platform::SetColor(WarriorColor(w));
        platform::OutTextXY(w == 0 ? 3 : 130, TopTextY, names[w]);
    }
    DrawTally(tally);
    platform::SetColor(platform::White);
    platform::Line(2, CycleLineRow, CycleLineX(battle.cycleBudget), CycleLineRow);
    platform::OutTextXY(10, 480, KeyHelp);
    DrawPace();
    RestartPace();
    display.beforeFirstCycle = true;
    return true;
}

void DrawStep(const Battle& battle, int w, int16_t pc) {
    const AccessMarks& accessMarks = battle.marks;
    const uint8_t color = WarriorColor(w);
    // Access marks fill the centre pixel of a cell's square, while the executed cell gets the
    // eight pixels around it, so neither drawing wipes out the other. A cell of -1 means no access
    // and is skipped.
    auto mark = [color](int16_t cell) {
        if (cell >= 0) platform::PutPixel(CellX(cell) + 1, CellY(cell) + 1, color);
    };
    if (settings.markDecrements == 1) {
        mark(accessMarks.decrementA);
        mark(accessMarks.decrementB);
    }
    if (settings.markReads == 1) {
        mark(accessMarks.readA);
        mark(accessMarks.readB);
    }
    if (settings.markWrites == 1) mark(accessMarks.written);
    // taskDied is 0 or 1, so a step that executed DAT is outlined in the next colour number, 11
    // for a warrior of colour 10.
    const uint8_t outline = static_cast<uint8_t>(color + accessMarks.taskDied);
    const int16_t x = CellX(pc), y = CellY(pc);
    for (int16_t i = 0; i < 3; ++i) {
        platform::PutPixel(x + i, y, outline);
        platform::PutPixel(x + i, y + 2, outline);
    }
    platform::PutPixel(x, y + 1, outline);
    platform::PutPixel(x + 2, y + 1, outline);
}

void DrawCycleStatus(const Battle& battle) {
    // InitBattleDisplay sets this flag. The call before the first cycle shows the starting tasks
    // but must not shorten the cycle line or count a cycle for the pace.
    const bool first = display.beforeFirstCycle;
    display.beforeFirstCycle = false;
    if (!settings.displayOn) {
        if (!first) PrintCounters(battle);
        return;
    }
    DrawTaskPixels(battle);
    if (!first) {
        // Eats the line from its right end: about 150 successive cycles blacken the same column,
        // then the next one to the left goes, down to column 2 when no cycles remain.
        platform::PutPixel(CycleLineX(battle.cyclesLeft), CycleLineRow, platform::Black);
        PaceCycle();
    }
    TakePaceKeys();
}

void DrawBattleEnd(const BattleTally& tally) {
    // A warrior without tasks had column 0 coloured by DrawTaskPixels, and no later cycle would
    // clear it.
    platform::PutPixel(0, TaskBarRow[0], platform::Black);
    platform::PutPixel(0, TaskBarRow[1], platform::Black);
    DrawTally(tally);
}

// Keeps a count within the five characters of its field, cutting rather than rounding: 99999 stays
// whole, 100999 becomes 100k, 9999999 becomes 9999k, and the largest 32-bit count gives 4294M.
std::string TallyText(uint32_t count) {
    if (count <= 99999) return std::to_string(count);
    if (count <= 9999999) return std::to_string(count / 1000) + "k";
    return std::to_string(count / 1000000) + "M";
}

void DrawTally(const BattleTally& tally) {
    const uint32_t counts[3] = {tally.wins1, tally.wins2, tally.ties};
    const uint8_t colors[3] = {WarriorColor(0), WarriorColor(1),
                               static_cast<uint8_t>(settings.tieColor & 15)};
    for (int k = 1; k <= 3; ++k) {
        const int16_t x = static_cast<int16_t>(k * TallyFieldWidth + 300);
        // The whole field is blanked: whatever number was there before, however long.
        platform::SetColor(platform::Black);
        platform::OutTextXY(x, TopTextY, std::string(TallyFieldChars, BlockCharacter));
        platform::SetColor(colors[k - 1]);
        platform::OutTextXY(x, TopTextY, TallyText(counts[k - 1]));
    }
    DrawMarkLegend();
}

void DrawMarkLegend() {
    platform::SetColor(platform::Black);
    // Blanks the whole legend first, so that the word of a switch just turned off disappears.
    platform::OutTextXY(520, 480, BlankBar());
    platform::SetColor(platform::LightGray);
    if (settings.markWrites == 1) platform::OutTextXY(530, 480, "wri");
    if (settings.markDecrements == 1) platform::OutTextXY(560, 480, "inc");
    if (settings.markReads == 1) platform::OutTextXY(590, 480, "rea");
}

// Does not return once a fault is set. _exit runs no atexit handlers and flushes no stdio buffers,
// so the cleanups and both flushes have to come before it.
void EndOnFault(const Battle& battle) {
    if (!Faulted(battle)) return;
    platform::RunExitCleanups();
    std::fputs(UnknownCommandText, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
}

void RunDisplayedCycle(Battle& battle) {
    if (settings.displayOn) {
        DisplayTrace screen;
        RunCycle(battle, screen);
        EndOnFault(battle);
        DrawCycleStatus(battle);
    } else {
        RunCycle(battle);
        EndOnFault(battle);
        // PrintCounters makes the same test, but only after moving the cursor; testing here spares
        // that move in the cycles that print nothing.
        if (battle.cyclesLeft % CountersEvery == 0) PrintCounters(battle);
    }
}

// May be called for a battle still running or already scored: ScoreBattle then gives NotScored,
// and neither the tally nor the screen changes.
void ScoreAndShow(Battle& battle, Series& series) {
    const Outcome outcome = ScoreBattle(battle);
    if (outcome == Outcome::NotScored) return;
    if (series.battlesLeft == 0 && settings.beepAtEnd == 1) tui::Beep(300, 100);
    CountOutcome(series.tally, outcome);
    if (settings.displayOn) DrawBattleEnd(series.tally);
}

namespace {

// Runs until the battle is over or a key waits. The key is left for RunBattle to take, and a
// battle broken off this way stays unscored.
void RunAutomatically(Battle& battle) {
    if (settings.displayOn) {
        while (!BattleOver(battle) && !platform::KeyWaiting())
            RunDisplayedCycle(battle);
    } else {
        RunDisplayOff(
            battle, [] { return platform::KeyWaiting(); }, [&battle] { PrintCounters(battle); });
        EndOnFault(battle);
    }
}

}  // namespace

void RunBattle(Battle& battle, Series& series) {
    display.breakpoint = -1;
    StartBattle(battle);
    if (series.battlesLeft > 0) {
        RunAutomatically(battle);
        // Counted down before scoring, because ScoreAndShow beeps when battlesLeft is 0, which
        // must already hold for the last battle of the series.
        --series.battlesLeft;
        ScoreAndShow(battle, series);
        if (platform::KeyWaiting()) {
            tui::GetKey();
            // A key ends the whole series, not just this battle: with no battles left, the next
            // RunBattle goes to stepping mode unless the count is set again.
            series.battlesLeft = 0;
        }
    } else {
        SteppingMode(battle, series);
    }
}

}  // namespace sim
