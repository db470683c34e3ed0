/*
 * Turns a key or a click position into a decision without drawing or touching global state.
 * SteppingKey copies the state it is given, changes the copy and names one action; the caller is
 * expected to store the new state first and then carry out the action. A key without a meaning
 * gives back the state unchanged with the action Nothing. ClickedCell reverses the map layout of
 * CellX and CellY.
 */
#include "sim/display/stepping_keys.h"

#include "sim/display/display.h"
#include "tui/keys.h"

namespace sim {

namespace {

// A result of 0 means the key does not move the cursor. The page keys move by 15, the number of
// lines in a listing window.
int CursorStep(uint8_t key) {
    switch (key) {
        case tui::KeyUp:
            return -1;
        case tui::KeyDown:
            return 1;
        case tui::KeyPgUp:
            return -15;
        case tui::KeyPgDn:
            return 15;
        case tui::KeyHome:
            return -500;
        case tui::KeyEnd:
            return 500;
        default:
            return 0;
    }
}

}  // namespace

SteppingCommand SteppingKey(const SteppingState& state, uint8_t key, bool scored, int coreSize) {
    SteppingCommand command = {state, SteppingAction::Nothing};
    SteppingState& next = command.state;
    // Has to precede the switch, which would otherwise run or step a battle that is already
    // counted.
    if (scored && (key == tui::KeyEnter || key == ' ')) key = tui::KeyEsc;
    if (const int step = CursorStep(key); step != 0) {
        // The cursor wraps at both ends of the core: from cell 3 of 8000, Home gives -497, and
        // adding the core size makes it 7503.
        next.cursor =
            static_cast<int16_t>(((state.cursor + step) % coreSize + coreSize) % coreSize);
        command.action = SteppingAction::CursorMoved;
        return command;
    }
    switch (key) {
        case tui::KeyEsc:
            command.action = SteppingAction::Leave;
            break;
        case tui::KeyEnter:
            command.action = SteppingAction::Run;
            break;
        case ' ':
            command.action = SteppingAction::Step;
            break;
        case tui::KeyBackspace:
            command.action = SteppingAction::ClearMap;
            break;
        case tui::KeyF1:
            next.showTaskList = !state.showTaskList;
            command.action = SteppingAction::RedrawWindows;
            break;
        case tui::KeyIns:
            // There is a single breakpoint, so setting one replaces the last.
            next.breakpoint = state.cursor;
            command.action = SteppingAction::RedrawWindows;
            break;
        case tui::KeyDel:
            next.breakpoint = -1;
            command.action = SteppingAction::RedrawWindows;
            break;
        case '1':
        case '2':
        case '3': {
            // The order of the members must match the keys '1' to '3', since the key's distance
            // from '1' is the index.
            static constexpr uint8_t SteppingState::*marks[3] = {&SteppingState::markWrites,
                                                                 &SteppingState::markDecrements,
                                                                 &SteppingState::markReads};
            uint8_t SteppingState::*mark = marks[key - '1'];
            // A switch that is 1 goes to 0; any other value becomes 1.
            next.*mark = state.*mark == 1 ? 0 : 1;
            command.action = SteppingAction::RedrawLegend;
            break;
        }
        case '+':
            command.action = SteppingAction::Faster;
            break;
        case '-':
            command.action = SteppingAction::Slower;
            break;
        case 'p':
        case 'P':
            command.action = SteppingAction::SavePicture;
            break;
        default:
            break;
    }
    return command;
}

int ClickedCell(int16_t x, int16_t y, int coreSize) {
    // Both divisions truncate toward zero, so the pixels just left of and above the map still
    // belong to its first column and row.
    const int column = (x - MapLeft) / 4;
    const int row = (y - MapTop) / 4;
    const int a = row * CellsPerRow + column;
    // The last row of the map can be partly filled. With 8000 cells, row 53 ends at column 49, so
    // a click at (245, 242) gives column 60, row 53, cell 8010, and returns -1.
    return a >= 0 && a < coreSize ? a : -1;
}

}  // namespace sim
