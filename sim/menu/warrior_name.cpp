/*
 * Builds the name afresh from the slot's sourceName at each call, so it follows a newly picked
 * file at once.
 */
#include "sim/menu/warrior_name.h"

#include "platform/directory.h"
#include "sim/interactive/warrior_slot.h"
#include "tui/keys.h"

namespace sim {

std::string WarriorDisplayName(int w) {
    const platform::PathParts parts = platform::SplitPath(warriorSlots[w - 1].sourceName);
    std::string name = (parts.name + parts.ext).substr(0, 20);
    tui::PadRight(name, 15);
    return name;
}

}  // namespace sim
