#pragma once
// The stepping mode: a single battle run by hand on the graphics screen.
#include <cstdint>

#include "sim/battle.h"
#include "sim/interactive/series.h"

namespace sim {

// Runs until the user leaves it, which ends the series (battlesLeft 0); called only by RunBattle
// when no series is running.
void SteppingMode(Battle& battle, Series& series);

}  // namespace sim
