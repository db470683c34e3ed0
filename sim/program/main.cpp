// korvex: the battle simulator. Without arguments the interactive program, with arguments the
// headless command line.
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/sdl_loader.h"
#include "platform/terminal/terminal.h"
#include "sim/headless/headless.h"
#include "sim/menu/menu.h"

namespace {

// The text screen on the terminal; the graphics window, its keys and sound through SDL, from the
// window module loaded here (SDL itself starts only when a battle first wants the window). Without
// the module the display stays off, as without a window system.
void StartTerminalScreen() {
    platform::StartTerminal();
    platform::UseSdlModule(platform::ProgramDir(), platform::CurrentKeyboard());
    platform::SetGraphicsTitle("korvex");
}

const sim::Frontend terminalFrontend = {StartTerminalScreen, platform::StopTerminal};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) return sim::RunHeadless(argc, argv);
    return sim::RunInteractive(&terminalFrontend);
}
