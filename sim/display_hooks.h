#pragma once
// What the battle engine asks of the graphic display. sim/display_stub.cpp answers with nothing
// until the display is built; the display replaces that file with the real drawing.
#include <cstdint>

namespace sim {

// After each instruction step of warrior `warrior` (0 or 1) when the display is on: draw the
// step on the core map in the warrior's colour. The step executed the instruction at `pc`;
// `accessMarks` (sim/execute.h) holds the cells it decremented, wrote and read, and whether the
// task died (outline in the warrior's colour plus one).
void DrawStep(int warrior, int16_t pc);

// After every cycle when the display is on: the task-count bars and the cycle line. With the
// display off the battle driver calls it only when cyclesLeft is a multiple of 1000 (the only
// cycles at which it prints), through its per-1000-cycles hook.
void DrawCycleStatus();

// When ScoreBattle has scored a battle and the display is on: the end-of-battle pixels and the
// tally.
void DrawBattleEnd();

}  // namespace sim
