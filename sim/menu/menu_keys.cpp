/*
 * Turns one key into a decision with a single switch and touches nothing outside its arguments.
 * The decision starts as the given state with no action and warrior 0, and a case changes just
 * what its key means, so an unknown key hands the state back as it came. Paired function keys
 * share a case that tests the key again to pick the warrior.
 */
#include "sim/menu/menu_keys.h"

#include "tui/keys.h"

namespace sim {

MenuDecision MenuCommand(const MenuState& state, uint8_t key) {
    MenuDecision decision = {state, MenuAction::Nothing, 0};
    switch (key) {
        case 'l':
            decision.action = MenuAction::LoadBoth;
            break;
        case tui::KeyF1:
        case tui::KeyF2:
            decision.action = MenuAction::Edit;
            decision.warrior = key == tui::KeyF1 ? 1 : 2;
            break;
        case tui::KeyF3:
        case tui::KeyF4:
            decision.action = MenuAction::Choose;
            decision.warrior = key == tui::KeyF3 ? 1 : 2;
            break;
        // The one command that changes the state; its action stays Nothing, so the caller must
        // take over the returned state even then.
        case 'd':
            // The loop draws the menu line afresh on its next pass.
            decision.state.displayOn = !state.displayOn;
            break;
        case 'a':
            decision.action = MenuAction::AskBattles;
            break;
        case 'c':
            decision.action = MenuAction::AskLocations;
            break;
        case 'e':
            decision.action = MenuAction::Execute;
            break;
        case 'r':
        case tui::KeyEnter:
            decision.action = MenuAction::Run;
            break;
        case 'q':
        case tui::KeyEsc:
            decision.action = MenuAction::Quit;
            break;
        default:
            break;
    }
    return decision;
}

}  // namespace sim
