// Warrior selection: the picker, the macro command for sources that are not ".red" files, and the
// assembly, silent first and with its listing on the screen when it fails.
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "asm/assembler.h"
#include "platform/directory.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "sim/interactive/settings.h"
#include "sim/interactive/warrior_slot.h"
#include "sim/menu/menu.h"
#include "sim/menu/status_screen.h"
#include "tui/keys.h"
#include "tui/menus.h"
#include "tui/picker.h"

namespace sim {

namespace {

bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Runs the macro command on the source; false (the slot marked MacroError) when it did not give
// the ".red" file.
bool RunMacroCommand(WarriorSlot& slot, const std::string& redName) {
    platform::HideGraphicsWindow();
    const platform::ChildResult result = platform::RunChild(
        settings.macroCommand, {slot.sourceName}, platform::PauseAfter::OnFailure);
    if (!result.started) {
        slot.status = MacroError;
        tui::ShowStatus("Dos error");
        WaitForKey();
        return false;
    }
    if (result.exitCode != 0) {
        slot.status = MacroError;
        if (!result.paused) WaitForKey();
        return false;
    }
    // A command that reports success without writing the file would end the program in the
    // assembler, which cannot open it.
    if (!IsFile(redName)) {
        slot.status = MacroError;
        tui::ShowStatus("The macro command left no " + redName);
        WaitForKey();
        return false;
    }
    return true;
}

// The listing of a failed assembly goes to the text screen, scrolling as it fills.
void ListOnScreen(void*, std::string_view text) {
    platform::WriteText(text);
}
void EndListingLine(void*) {
    platform::WriteLine();
}
// The listing of an assembly that failed stays until a key is pressed.
void PauseAfterError(void*) {
    if (platform::KeyboardIsInteractive()) tui::GetKey();
}

}  // namespace

void SelectWarrior(int k) {
    WarriorSlot& slot = warriorSlots[k - 1];
    platform::ClearScreen();
    ShowSettingsScreen();
    platform::WriteLine();
    tui::ShowStatus("Select warrior " + std::to_string(k));
    if (slot.sourceName.empty()) {
        platform::ClearScreen();
        platform::HideGraphicsWindow();
        tui::PickFile(slot.sourceName, settings.fileMask);
    }
    if (slot.sourceName.empty()) return;
    platform::ClearScreen();
    const platform::PathParts parts = platform::SplitPath(slot.sourceName);
    const std::string redName = parts.dir + parts.name + ".red";
    if (parts.ext != ".red" && !RunMacroCommand(slot, redName)) return;
    slot.assembledName = parts.dir + parts.name + ".rec";
    assembler::AssemblyInput input;
    input.sourceName = redName;
    input.dialect = interactive.dialect;
    input.run.coreSize = settings.coreSize;
    input.run.maxTasks = settings.maxTasks;
    input.run.cycles = settings.cycleBudget;
    input.run.rounds = std::max<int32_t>(1, interactive.series.battlesLeft);
    input.sink = {nullptr, ListOnScreen, EndListingLine, PauseAfterError};
    const assembler::AssemblyResult result =
        assembler::AssembleOrList(input, true, platform::HideGraphicsWindow);
    assembler::EndIfSourceUnread(redName, result);
    slot.lineCount = result.lineCount;
    slot.status = result.ok ? Ready : AssemblyError;
}

}  // namespace sim
