#pragma once
// What a key does in the main menu, decided without a screen: from the menu's state and the key
// to the next state and the action the main loop then carries out.
#include <cstdint>

namespace sim {

struct MenuState {
    bool displayOn;  // battles run on the graphics screen ("Display:yes")
};

enum class MenuAction : uint8_t {
    Nothing,
    LoadBoth,      // both warriors chosen afresh, the tally cleared ("l")
    Edit,          // the editor on a warrior's source, then its assembly; the tally cleared
    Choose,        // one warrior chosen afresh; the tally cleared
    AskBattles,    // the number of battles of a series ("a")
    AskLocations,  // both load addresses ("c")
    Execute,       // the Execute program with its template ("e")
    Run,           // a battle of the warriors, choosing those not set ("r", Enter)
    Quit,          // "q", Esc
};

struct MenuDecision {
    MenuState state;
    MenuAction action;
    int warrior;  // 1 or 2 for Edit and Choose, else 0
};

// `key` as tui::MenuBar returns it: as typed, so a capital is no command.
MenuDecision MenuCommand(const MenuState& state, uint8_t key);

}  // namespace sim
