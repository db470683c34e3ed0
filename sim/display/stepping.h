#pragma once
// The stepping mode: a single battle run by hand on the graphics screen.
#include <cstdint>

#include "sim/battle.h"
#include "sim/interactive/series.h"

namespace sim {

extern int16_t cursor;      // inspected core address; put on warrior 1 when a battle is prepared
extern int16_t breakpoint;  // address at which a run stops, -1 for none

// Runs until the user leaves it, which ends the series (battlesLeft 0); called only by RunBattle
// when no series is running.
void SteppingMode(Battle& battle, Series& series);

}  // namespace sim
