#pragma once
// The graphic battle display: the core map, the task and cycle indicators, the tally and the three
// listing windows on the 640 x 480 graphics screen; with the display off, a line of counters on the
// text screen. It draws the interactive program's one battle, which the caller passes in.
#include <cstdint>
#include <string>

#include "sim/battle.h"
#include "sim/interactive/series.h"

namespace sim {

// The battle screen's state, one for the program: what the stepping mode inspects and shows,
// kept from battle to battle, and where the drawing of the battle under way stands.
struct DisplayState {
    int16_t cursor = 0;       // inspected core address; put on warrior 1 when a battle is prepared
    int16_t breakpoint = -1;  // address at which a run stops, -1 for none; cleared by RunBattle
    // Window 2 shows warrior 1's task list instead of warrior 2's listing.
    bool showTaskList = false;
    // The next DrawCycleStatus is the one before the battle's first cycle.
    bool beforeFirstCycle = false;
};
extern DisplayState display;

constexpr int16_t CellsPerRow = 150;
constexpr int16_t MapLeft = 5;
constexpr int16_t MapTop = 30;

// Top left corner of core cell a's 3 x 3 square on the map.
inline int16_t CellX(int16_t a) {
    return static_cast<int16_t>(a % CellsPerRow * 4 + MapLeft);
}
inline int16_t CellY(int16_t a) {
    return static_cast<int16_t>(a / CellsPerRow * 4 + MapTop);
}

// Lower edge of the map's frame for the current core size.
int16_t MapFrameBottom();

// Prepares the screen for the battle PrepareBattle has just set up: with the display on, the
// graphics screen with the map frame, the warriors' names (as WarriorDisplayName gives them),
// tally, cycle line and key help; with it off, the counter heading on the text screen. False when
// graphics cannot start (platform::GraphicsError() says why): then nothing is drawn, and the caller
// switches the display off and calls again. The caller then calls DrawCycleStatus once before the
// battle's first cycle.
bool InitBattleDisplay(const Battle& battle, const BattleTally& tally,
                       const std::string (&names)[2]);

// After each instruction step of warrior w (0 or 1) with the display on: the step on the core map
// in the warrior's colour, from the cells the battle's marks name; the outline in the warrior's
// colour plus one when the task died.
void DrawStep(const Battle& battle, int w, int16_t pc);
// The engine's tracer for a battle on the screen.
struct DisplayTrace {
    static constexpr bool keepsMarks = true;
    void Step(const Battle& battle, int w, int16_t pc) { DrawStep(battle, w, pc); }
};

// After every cycle with the display on: the task-count bars and the cycle line. With the display
// off, the counter line, which changes only when cyclesLeft is a multiple of 1000.
void DrawCycleStatus(const Battle& battle);
// With the display off: the counter line, when cyclesLeft is a multiple of 1000.
void PrintCounters(const Battle& battle);
// When a battle has been scored with the display on: the end-of-battle pixels and the tally.
void DrawBattleEnd(const BattleTally& tally);

void DrawTally(const BattleTally& tally);  // the three counters, then the mark legend
// A counter as the tally shows it, in the 5 characters it has: in full up to 99999, then in
// whole thousands ("123k") up to 9999999, then in whole millions ("4294M").
std::string TallyText(uint32_t count);
void DrawMarkLegend();  // "wri", "inc", "rea" for the mark switches that are on
void DrawPace();        // the speed of runs (sim/pace.h), top right

// Listing window n (1 to 3) of the 15 cells around `centre` (-1: warrior w's next instruction),
// the centre line in warrior w's (1 or 2) colour, the breakpoint line in blue. Nothing with the
// display off.
void DrawListing(const Battle& battle, int16_t centre, int w, int n);
// Warrior w's tasks in window n: the next ten in execution order, above them up to five of the
// ones that run last.
void DrawTaskList(const Battle& battle, int w, int n);
// Window 1 around warrior 1, window 2 around warrior 2 (or warrior 1's task list), window 3
// around the stepping mode's cursor (display.cursor).
void DrawWindows(const Battle& battle);

// One listing line, as '12   MOV #0      @-1': the cell at `address` of the battle's core.
std::string ListingText(const Battle& battle, int16_t address);

// A battle that ended on an unknown opcode ends the interactive program: the exit clean-ups (the
// terminal given back, the window shut, the assembled files deleted), then "Unknown command this
// is probably a bug" on standard output and status 0. Nothing happens for any other battle.
void EndOnFault(const Battle& battle);

// One cycle of the battle on the screen: drawn step by step with the display on, with the counter
// line every 1000 cycles with it off. A fault ends the program at once.
void RunDisplayedCycle(Battle& battle);

// Scores the battle once it is over, exactly once: the beep at the end of a series (or of a
// single battle), the tally, and the end drawn on the battle screen.
void ScoreAndShow(Battle& battle, Series& series);

// Runs the battle PrepareBattle has just set up: in a series automatically until it is over or a
// key is pressed (the key is read and ends the series), otherwise in the stepping mode.
void RunBattle(Battle& battle, Series& series);

}  // namespace sim
