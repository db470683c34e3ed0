#pragma once
// The text-mode status screen: run parameters, load locations, the two warriors and the tally.
// Its warrior names are WarriorDisplayName (sim/warrior_name.h), as on the graphics screen.
namespace sim {

constexpr const char* ReleaseDate = "2026-12-22";

// Writes the status screen from the cursor on; the callers clear the screen first.
void ShowSettingsScreen();

}  // namespace sim
