#pragma once
// A series of battles as the interactive program runs it: the menu starts it, the battle screen
// counts each battle's outcome and draws the tally.
#include <cstdint>

#include "sim/battle.h"

namespace sim {

struct Series {
    BattleTally tally = {0, 0, 0};
    int16_t battlesLeft = 0;  // the running one included; 0 or less: no series
};

}  // namespace sim
