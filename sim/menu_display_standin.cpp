// Stand-in for the battle display's start until the display is merged: the counter heading with
// the display off; graphics never start.
#include "platform/graphics.h"
#include "platform/screen.h"
#include "sim/menu_display.h"
#include "sim/settings.h"
#include "tui/menus.h"

namespace sim {

bool InitBattleDisplay() {
    if (settings.displayOn) {
        platform::SetGraphicsError("the graphic display is not built in yet");
        return false;
    }
    platform::GotoXY(1, tui::StatusRow - 2);
    platform::WriteText("Task1 Task2 Cycles : ");
    return true;
}

}  // namespace sim
