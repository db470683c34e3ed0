#pragma once
// The text-mode status screen: run parameters, load locations, the two warriors and the tally.
#include <string>

namespace sim {

constexpr const char* ReleaseDate = "2026-12-22";

// Warrior k's (1 or 2) source file name without its directory, cut to 20 characters and made
// exactly 15 characters long.
std::string WarriorDisplayName(int k);

// Writes the status screen from the cursor on; the callers clear the screen first.
void ShowSettingsScreen();

}  // namespace sim
