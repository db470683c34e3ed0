#pragma once
// What the menu needs of the battle display until the display's own header lands.
namespace sim {

// Prepares the screen for a battle that PrepareBattle has just set up: the graphics screen, or
// with the display off the counter heading on the text screen. False when graphics cannot start.
bool InitBattleDisplay();

}  // namespace sim
