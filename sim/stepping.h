#pragma once
// The stepping mode: a single battle run by hand on the graphics screen.
#include <cstdint>

namespace sim {

extern int16_t cursor;      // inspected core address; PrepareBattle puts it on warrior 1
extern int16_t breakpoint;  // address at which a run stops, -1 for none

// Runs until the user leaves it; called only by RunBattle when no series is running.
void SteppingMode();

}  // namespace sim
