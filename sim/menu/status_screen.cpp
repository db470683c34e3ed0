/*
 * Draws the status screen top to bottom with plain line writes, so a row's place depends on the
 * lines written before it. Texts of fixed width keep the columns straight. The frame comes last,
 * at coordinates that do not move with the lines.
 */
#include <cstdio>
#include <string>

#include "platform/screen.h"
#include "sim/battle.h"
#include "sim/interactive/settings.h"
#include "sim/interactive/warrior_slot.h"
#include "sim/menu/menu.h"
#include "sim/menu/status_screen.h"
#include "sim/menu/warrior_name.h"
#include "tui/keys.h"
#include "tui/menus.h"

namespace sim {

namespace {

constexpr const char* Indent = "                           ";

void Field(const char* name, const std::string& value) {
    platform::WriteLine(std::string(Indent) + name + value);
}

// Pads but does not cut: 57 in width 4 becomes "  57", while 12345 stays whole and shifts what
// follows.
std::string Right(int value, size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// The texts are equally wide, so the warrior lines start in the same column whatever the status;
// Ready shows as blanks.
const char* StatusText(LoadStatus status) {
    switch (status) {
        case AssemblyError:
            return "           Error       ";
        case MacroError:
            return "           Macro error ";
        default:
            return "                       ";
    }
}

}  // namespace

void ShowSettingsScreen() {
    // ShowStatus writes on statusRow, so the title borrows it for row 1. Row 24 must be set again
    // before later messages.
    tui::menus.statusRow = 1;
    tui::ShowStatus(std::string("!korvex  -  '88 Core War battle simulator  -  release ") +
                    ReleaseDate);
    tui::menus.statusRow = 24;
    platform::WriteLine();
    platform::WriteLine();
    Field("Coresize   : ", std::to_string(settings.coreSize));
    Field("Cycles     : ", std::to_string(settings.cycleBudget));
    Field("Maxtask    : ", std::to_string(settings.maxTasks));
    platform::WriteLine();
    Field("Macro      : ", settings.macroCommand);
    Field("Execute    : ", settings.executeProgram);
    platform::WriteLine();
    for (int k = 1; k <= 2; ++k) {
        const int16_t address = settings.loadAddress[k - 1];
        // Location 0 is a real address; negative values alone mean random.
        Field(("Location " + std::to_string(k) + " : ").c_str(),
              address < 0 ? "random" : std::to_string(address));
    }
    platform::WriteLine();
    platform::WriteLine();
    for (int k = 1; k <= 2; ++k) {
        WarriorSlot& slot = warriorSlots[k - 1];
        // Drawing also changes the slot: without a source, an earlier warrior's line count must
        // not show.
        if (slot.sourceName.empty()) slot.lineCount = 0;
        platform::WriteLine(std::string(StatusText(slot.status)) + "    Warrior  " +
                            std::to_string(k) + " : " + WarriorDisplayName(k) +
                            Right(slot.lineCount, 4) + " lines");
    }
    platform::WriteLine();
    platform::WriteText(std::string(Indent) + "Result     : " + std::to_string(interactive.series.tally.wins1) +
                        "  " + std::to_string(interactive.series.tally.wins2) + "  " +
                        std::to_string(interactive.series.tally.ties) + "  ");
    // Counted from row 1, the warrior lines fall on rows 14 and 15, inside the frame's 13 and 16.
    // A line added or removed above needs new coordinates here.
    tui::DrawFrame(10, 13, 70, 16, 1);
}

}  // namespace sim
