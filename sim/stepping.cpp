// The stepping mode's loop: waits for a key or a click, carries out the command, draws its result.
#include "sim/stepping.h"

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "sim/battle.h"
#include "sim/core.h"
#include "sim/display.h"
#include "sim/pace.h"
#include "sim/picture.h"
#include "sim/settings.h"
#include "sim/stepping_keys.h"
#include "tui/keys.h"
#include "tui/mouse.h"

namespace sim {

int16_t cursor = 0;
// Lies below the cell numbers, which start at 0, so it stands for no breakpoint.
int16_t breakpoint = -1;

namespace {

// Filled by position, so the order must match SteppingState's fields. Adopt writes the same six
// values back; a new field needs a place in both, or a key's change to it is lost.
SteppingState CurrentState() {
    return {cursor,
            breakpoint,
            showTaskList,
            settings.markWrites,
            settings.markDecrements,
            settings.markReads};
}

void Adopt(const SteppingState& state) {
    cursor = state.cursor;
    breakpoint = state.breakpoint;
    showTaskList = state.showTaskList;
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
        // The button is tested before the keyboard, so when both are waiting the click is handled
        // first and the key stays for the next pass.
        if (tui::MouseGetPress(x, y) > 0) {
            pressed = true;
            break;
        }
        if (platform::KeyWaiting() || !platform::KeyboardIsInteractive()) break;
    }
    tui::MouseHide();
    return pressed;
}

// Looks at the current task of the first queue alone; the other warrior reaching the address does
// not stop the run.
bool AtBreakpoint() {
    const TaskQueue& queue = taskQueues[0];
    return queue.entries[queue.current].address == breakpoint;
}

void RunToStop() {
    RestartPace();
    // The tests come before the first cycle: a run started on the breakpoint executes nothing
    // until a single step has moved the task off it.
    while (!BattleOver() && !platform::KeyWaiting() && !AtBreakpoint())
        RunCycle();
    // Takes the key that stopped the run, which would otherwise be carried out as the next
    // command.
    if (platform::KeyWaiting()) tui::GetKey();
    DrawWindows();
}

void ClearMap() {
    platform::SetFillStyle(platform::SolidFill, platform::Black);
    // Paints over the picture alone and leaves the core as it is; the bar ends one row above the
    // frame's bottom.
    platform::Bar(4, 29, 604, static_cast<int16_t>(MapFrameBottom() - 1));
}

void SavePicture() {
    // An empty result counts as failure and gets the same beep as a click outside the cells.
    if (SaveBattlePicture().empty()) {
        tui::Beep(50, 100);
    } else {
        tui::Beep(880, 40);
    }
}

void SelectCell(int16_t x, int16_t y) {
    const int a = ClickedCell(x, y, settings.coreSize);
    // A click that hits no cell leaves the cursor and the listing as they were.
    if (a < 0) {
        tui::Beep(50, 100);
        return;
    }
    cursor = static_cast<int16_t>(a);
    DrawListing(cursor, 1, 3);
}

}  // namespace

void SteppingMode() {
    DrawWindows();
    for (;;) {
        // Comes before the wait on each pass, so a battle that the last Run or Step ended is dealt
        // with before the next key is judged by the ScoredMark test.
        ScoreBattle();
        int16_t x = 0, y = 0;
        if (WaitForCommand(x, y)) {
            SelectCell(x, y);
            // A click is complete here; going on would read a key that may not have been pressed.
            continue;
        }
        const SteppingCommand command =
            SteppingKey(CurrentState(), tui::GetKey(), cyclesLeft == ScoredMark, settings.coreSize);
        // Must precede the switch, because the drawing calls below read the cursor and the mark
        // settings from the globals, not from the command.
        Adopt(command.state);
        switch (command.action) {
            case SteppingAction::Leave:
                // Leaving gives up the rest of the series, not just this battle.
                battlesLeft = 0;
                return;
            case SteppingAction::Run:
                RunToStop();
                break;
            case SteppingAction::Step:
                RunCycle();
                DrawWindows();
                break;
            case SteppingAction::ClearMap:
                ClearMap();
                break;
            case SteppingAction::RedrawWindows:
                DrawWindows();
                break;
            case SteppingAction::RedrawLegend:
                DrawMarkLegend();
                break;
            case SteppingAction::CursorMoved:
                DrawListing(cursor, 1, 3);
                // Moves the pointer along with the cursor, two pixels in from the cell's own
                // coordinates.
                tui::MouseSetPos(static_cast<int16_t>(CellX(cursor) + 2),
                                 static_cast<int16_t>(CellY(cursor) + 2));
                break;
            case SteppingAction::Faster:
            case SteppingAction::Slower:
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
