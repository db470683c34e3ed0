// The main menu's key table without a screen: each command key's action, the warrior it acts on,
// and the display switch, the one part of the state a key changes.
#include "sim/menu/menu_keys.h"

#include <gtest/gtest.h>

#include "tui/keys.h"

namespace {

using sim::MenuAction;

TEST(MenuCommand, KeysAndTheirActions) {
    struct Case {
        uint8_t key;
        MenuAction action;
        int warrior;
    };
    const Case cases[] = {
        {'l', MenuAction::LoadBoth, 0},
        {tui::KeyF1, MenuAction::Edit, 1},
        {tui::KeyF2, MenuAction::Edit, 2},
        {tui::KeyF3, MenuAction::Choose, 1},
        {tui::KeyF4, MenuAction::Choose, 2},
        {'a', MenuAction::AskBattles, 0},
        {'c', MenuAction::AskLocations, 0},
        {'e', MenuAction::Execute, 0},
        {'r', MenuAction::Run, 0},
        {tui::KeyEnter, MenuAction::Run, 0},
        {'q', MenuAction::Quit, 0},
        {tui::KeyEsc, MenuAction::Quit, 0},
        // Keys the menu bar takes that are no command, and capitals, which it gives as typed.
        {tui::KeyF5, MenuAction::Nothing, 0},
        {tui::KeyUp, MenuAction::Nothing, 0},
        {'R', MenuAction::Nothing, 0},
        {'Q', MenuAction::Nothing, 0},
        {'x', MenuAction::Nothing, 0},
    };
    for (const bool displayOn : {false, true}) {
        for (const Case& c : cases) {
            const sim::MenuDecision decision = sim::MenuCommand({displayOn}, c.key);
            EXPECT_EQ(decision.action, c.action) << "key " << int(c.key);
            EXPECT_EQ(decision.warrior, c.warrior) << "key " << int(c.key);
            EXPECT_EQ(decision.state.displayOn, displayOn) << "key " << int(c.key);
        }
    }
}

TEST(MenuCommand, DisplaySwitchesBothWays) {
    for (const bool displayOn : {false, true}) {
        const sim::MenuDecision decision = sim::MenuCommand({displayOn}, 'd');
        EXPECT_EQ(decision.state.displayOn, !displayOn);
        EXPECT_EQ(decision.action, MenuAction::Nothing);
    }
}

}  // namespace
