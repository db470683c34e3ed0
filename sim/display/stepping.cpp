// The stepping mode's loop: waits for a key or a click, carries out the command, draws its result.
#include "sim/display/stepping.h"

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "sim/battle.h"
#include "sim/core.h"
#include "sim/display/display.h"
#include "sim/display/pace.h"
#include "sim/display/picture.h"
#include "sim/display/stepping_keys.h"
#include "sim/interactive/settings.h"
#include "tui/keys.h"
#include "tui/mouse.h"

namespace sim {

namespace {

// The values are matched to the fields by position, so their order must follow the declaration of
// SteppingState.
SteppingState CurrentState() {
    return {display.cursor,      display.breakpoint,      display.showTaskList,
            settings.markWrites, settings.markDecrements, settings.markReads};
}

// Writes the whole state back, changed or not; it runs before the action, so the drawing that
// follows already uses the new values.
void Adopt(const SteppingState& state) {
    display.cursor = state.cursor;
    display.breakpoint = state.breakpoint;
    display.showTaskList = state.showTaskList;
    settings.markWrites = state.markWrites;
    settings.markDecrements = state.markDecrements;
    settings.markReads = state.markReads;
}

// Shows the pointer until a key is waiting or the left button was pressed; true for a press, at
// (x, y). Without anybody at the keyboard, the keyboard's stand-in answers at once.
bool WaitForCommand(int16_t& x, int16_t& y) {
    tui::MouseShow();
    bool pressed = false;
    for (;;) {
        // A press is looked for before a key, so a key waiting at the same moment stays unread for
        // the next round.
        if (tui::MouseGetPress(x, y) > 0) {
            pressed = true;
            break;
        }
        // The second test ends the wait when no key may ever come; the caller's GetKey then
        // supplies the command.
        if (platform::KeyWaiting() || !platform::KeyboardIsInteractive()) break;
    }
    tui::MouseHide();
    return pressed;
}

// Looks only at the task warrior 1 runs next, not at its other tasks.
bool AtBreakpoint(const Battle& battle) {
    const TaskQueue& queue = battle.queues[0];
    return queue.entries[queue.current].address == display.breakpoint;
}

void RunToStop(Battle& battle) {
    // Time spent waiting for commands must not count as lag that the run would try to make up.
    RestartPace();
    // The breakpoint is tested before the first cycle too, so a run started on it executes
    // nothing; a single step moves off it.
    while (!BattleOver(battle) && !platform::KeyWaiting() && !AtBreakpoint(battle))
        RunDisplayedCycle(battle);
    // Reads the key that stopped the run, which would otherwise be carried out as the next
    // command.
    if (platform::KeyWaiting()) tui::GetKey();
    DrawWindows(battle);
}

// Blanks the picture only; the core keeps its contents, and later steps draw onto the empty map.
void ClearMap() {
    platform::SetFillStyle(platform::SolidFill, platform::Black);
    platform::Bar(4, 29, 604, static_cast<int16_t>(MapFrameBottom() - 1));
}

// The outcome is told by one of two beeps, as nothing on the screen changes; an empty name means
// failure.
void SavePicture() {
    if (SaveBattlePicture().empty()) {
        tui::Beep(50, 100);
    } else {
        tui::Beep(880, 40);
    }
}

void SelectCell(const Battle& battle, int16_t x, int16_t y) {
    // A click that hits no cell beeps and leaves the cursor where it was.
    const int a = ClickedCell(x, y, battle.coreSize);
    if (a < 0) {
        tui::Beep(50, 100);
        return;
    }
    display.cursor = static_cast<int16_t>(a);
    DrawListing(battle, display.cursor, 1, 3);
}

}  // namespace

void SteppingMode(Battle& battle, Series& series) {
    DrawWindows(battle);
    for (;;) {
        // Called on every pass, so a battle ended by the previous command is scored before the
        // next key is interpreted.
        ScoreAndShow(battle, series);
        int16_t x = 0, y = 0;
        if (WaitForCommand(x, y)) {
            SelectCell(battle, x, y);
            continue;
        }
        const SteppingCommand command = SteppingKey(
            CurrentState(), tui::GetKey(), battle.cyclesLeft == ScoredMark, battle.coreSize);
        Adopt(command.state);
        switch (command.action) {
            case SteppingAction::Leave:
                series.battlesLeft = 0;
                return;
            case SteppingAction::Run:
                RunToStop(battle);
                break;
            case SteppingAction::Step:
                // Needs no test for a finished battle: once it is scored, SteppingKey turns Space
                // and Enter into Leave.
                RunDisplayedCycle(battle);
                DrawWindows(battle);
                break;
            case SteppingAction::ClearMap:
                ClearMap();
                break;
            case SteppingAction::RedrawWindows:
                DrawWindows(battle);
                break;
            case SteppingAction::RedrawLegend:
                DrawMarkLegend();
                break;
            case SteppingAction::CursorMoved:
                DrawListing(battle, display.cursor, 1, 3);
                // The offset of 2 keeps the pointer inside the cell's square, so a click there
                // selects the same cell. Cell 151 starts at (9, 34); the pointer goes to (11, 36),
                // which ClickedCell maps to column 1, row 1, and so back to 151.
                tui::MouseSetPos(static_cast<int16_t>(CellX(display.cursor) + 2),
                                 static_cast<int16_t>(CellY(display.cursor) + 2));
                break;
            case SteppingAction::Faster:
            case SteppingAction::Slower:
                // Translates the action back into the key that PaceKey understands.
                PaceKey(command.action == SteppingAction::Faster ? '+' : '-');
                DrawPace();
                break;
            case SteppingAction::SavePicture:
                SavePicture();
                break;
            case SteppingAction::Nothing:
                break;
        }
    }
}

}  // namespace sim
