#pragma once
// The graphic battle display: the core map, the task and cycle indicators, the tally and the three
// listing windows on the 640 x 480 graphics screen; with the display off, a line of counters on the
// text screen. The per-step and per-cycle drawings are the hooks of sim/display_hooks.h.
#include <cstdint>
#include <string>

namespace sim {

// Window 2 shows warrior 1's task list instead of warrior 2's listing; kept from battle to battle.
extern bool showTaskList;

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
// graphics screen with the map frame, names, tally, cycle line and key help; with it off, the
// counter heading on the text screen. False when graphics cannot start (platform::GraphicsError()
// says why): then nothing is drawn, and the caller switches the display off and calls again.
// The caller then calls DrawCycleStatus once before the battle's first cycle.
bool InitBattleDisplay();

void DrawTally();       // the three counters, then the mark legend
void DrawMarkLegend();  // "wri", "inc", "rea" for the mark switches that are on
void DrawPace();        // the speed of runs (sim/pace.h), top right

// Listing window n (1 to 3) of the 15 cells around `centre` (-1: warrior w's next instruction),
// the centre line in warrior w's (1 or 2) colour, the breakpoint line in blue. Nothing with the
// display off.
void DrawListing(int16_t centre, int w, int n);
// Warrior w's tasks in window n: the next ten in execution order, above them up to five of the
// ones that run last.
void DrawTaskList(int w, int n);
// Window 1 around warrior 1, window 2 around warrior 2 (or warrior 1's task list), window 3
// around the stepping mode's cursor.
void DrawWindows();

// One listing line, as '12   MOV #0      @-1': the cell at `address` of a core of coreSize cells.
std::string ListingText(int16_t address, int coreSize);

}  // namespace sim
