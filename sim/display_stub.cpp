// Stand-in for the graphic display until it is built: every drawing is a no-op.
#include "sim/display_hooks.h"

namespace sim {

void DrawStep(int, int16_t) {}
void DrawCycleStatus() {}
void DrawBattleEnd() {}

}  // namespace sim
