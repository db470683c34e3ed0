#include "sim/interactive/warrior_slot.h"

namespace sim {

WarriorSlot warriorSlots[2];

}  // namespace sim
