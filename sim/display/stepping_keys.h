#pragma once
// What a key does in the stepping mode, decided without a screen: from the mode's state and the
// key to the next state and the action the mode then carries out.
#include <cstdint>

namespace sim {

struct SteppingState {
    int16_t cursor;  // 0 .. M - 1
    int16_t breakpoint;
    bool showTaskList;
    uint8_t markWrites;
    uint8_t markDecrements;
    uint8_t markReads;
};

enum class SteppingAction : uint8_t {
    Nothing,
    Leave,          // the battle is left; battlesLeft := 0
    Run,            // cycles until the end, a key or warrior 1 at the breakpoint; then the windows
    Step,           // one cycle, then the windows
    ClearMap,       // the core map blanked inside its frame
    RedrawWindows,  // after F1, Ins and Del
    RedrawLegend,   // after a mark switch
    CursorMoved,    // window 3 and the mouse pointer follow the cursor
    Faster,         // the pace of runs, "+" and "-"
    Slower,
    SavePicture,  // the screen as a PNG file, "p"
};

struct SteppingCommand {
    SteppingState state;
    SteppingAction action;
};

// `scored`: the battle is over and counted, so Enter and Space leave like Esc.
SteppingCommand SteppingKey(const SteppingState& state, uint8_t key, bool scored, int coreSize);

// The core cell under a click at (x, y) on the graphics screen, or -1 when that is no cell of a
// core of coreSize cells. Cells are 4 pixels apart, the spaces between them count as the cell to
// their left or above.
int ClickedCell(int16_t x, int16_t y, int coreSize);

}  // namespace sim
