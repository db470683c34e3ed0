// Stand-in for the stepping mode until it is built (its file replaces this one): runs the
// battle to its end without asking, as an automatic run would, and leaves no series behind.
#include "sim/battle.h"
#include "sim/stepping.h"

namespace sim {

int16_t cursor = 0;
int16_t breakpoint = -1;

void SteppingMode() {
    while (!BattleOver())
        RunCycle();
    ScoreBattle();
    battlesLeft = 0;
}

}  // namespace sim
