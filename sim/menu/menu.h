#pragma once
// The interactive program: start-up, the main menu and its commands, warrior selection.
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "sim/battle.h"
#include "sim/interactive/series.h"

namespace sim {

// The interactive program's state, which lives as long as the program.
struct Interactive {
    Battle battle;  // the one battle, set up afresh for each battle of a series
    Series series;  // battles left and the tally of the warriors loaded
    // The dialect the warriors are written in (KORVEX_DIALECT, read at start).
    assembler::Dialect dialect = assembler::Dialect::Korvex;
    // For the status line once the menu first shows (the settings file was missing), then empty.
    std::string startNotice;
};
extern Interactive interactive;

// How the program gets a screen and a keyboard. The terminal front end takes over the terminal
// (and opens the graphics window when a battle wants it) and gives both back at the end.
struct Frontend {
    void (*start)();  // after the settings have been read, before anything is shown
    void (*stop)();   // at every end
};

// Runs the interactive program and returns its exit status. `frontend` nullptr: the screen,
// keyboard, speaker, mouse and graphics backends the caller has installed (tests). While it runs,
// the deletion of the assembled files is one of the exit clean-ups (platform/runtime_error.h), so
// that a fatal end leaves none of them behind either.
int RunInteractive(const Frontend* frontend);

// Chooses warrior k's source (1 or 2) if none is set, runs the macro command on a source that is
// not a ".red" file, and assembles it in the program's dialect; the listing is shown when the
// assembly fails. Under the Pmars dialect the predefined names read the settings' core size, task
// limit and cycles, and as the rounds the series' number of battles (1 without a series); its
// warnings are not shown, since standard error would write over the screen.
void SelectWarrior(int k);

// The text screen in front, then one key: after a message the user must see.
void WaitForKey();

// Deletes the assembled files of the warriors that have a source.
void DeleteAssembledFiles();

// The Execute template with "#1" and "#2" replaced by the warriors' ".red" sources, cut at 255.
std::string BuildExecuteParameters(const std::string& parameters);
// The Execute command's arguments: the template split at blanks, then each argument built by
// BuildExecuteParameters; an argument that comes out empty is left out.
std::vector<std::string> ExecuteArguments();

// The menu line for the current display switch.
std::string MenuText();

}  // namespace sim
