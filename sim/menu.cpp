// The interactive program: start-up, the main loop and the menu commands.
#include "sim/menu.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "asm/assembler.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "sim/battle.h"
#include "sim/display.h"
#include "sim/display_hooks.h"
#include "sim/loader.h"
#include "sim/settings.h"
#include "sim/status_screen.h"
#include "sim/warrior_slot.h"
#include "tui/keys.h"
#include "tui/menus.h"
#include "tui/mouse.h"
#include "tui/picker.h"
#include "tui/windows.h"

namespace sim {

namespace {

// The limit holds for each argument after the file names have been put in, not for the template.
constexpr size_t ParameterTextMax = 255;

// The listing of a failed assembly goes to the text screen, scrolling as it fills.
void ListOnScreen(std::string_view text) {
    platform::WriteText(text);
}
void EndListingLine() {
    platform::WriteLine();
}
// RunInteractive hands out the address of this object, so it has to outlive the main loop; static
// storage sees to that.
const assembler::ListingSink screenListing = {ListOnScreen, EndListingLine};

// Something for the status line once the menu first shows (the settings file was missing).
std::string startNotice;

// The counts belong to the two warriors that fought, so each command that loads, chooses or edits
// one starts them again from zero.
void ClearTally() {
    battleTally = {0, 0, 0};
}

void WaitForKey() {
    platform::HideGraphicsWindow();
    tui::GetKey();
}

// k is 1 or 2, while the slots count from 0. With no source yet, the editor starts without a file
// name. SelectWarrior follows even when the editor could not start, and the tally starts again.
void EditWarrior(int k) {
    const std::string& name = warriorSlots[k - 1].sourceName;
    std::vector<std::string> args;
    if (!name.empty()) args.push_back(name);
    platform::HideGraphicsWindow();
    if (!platform::RunChild(settings.editorCommand, args).started) {
        tui::ShowStatus("Dos error: cannot start the editor \"" + settings.editorCommand + "\"");
        WaitForKey();
    }
    SelectWarrior(k);
    ClearTally();
}

void Execute() {
    platform::ClearScreen();
    const std::vector<std::string> args = ExecuteArguments();
    std::string line = "Executing : " + settings.executeProgram;
    for (const std::string& arg : args)
        line += " " + arg;
    platform::WriteLine(line);
    platform::WriteLine();
    platform::HideGraphicsWindow();
    const platform::ChildResult result =
        platform::RunChild(settings.executeProgram, args, platform::PauseAfter::Always);
    if (!result.started) platform::WriteLine("Dos error: cannot start this program");
    // When the child's run has already ended with a pause, a second wait would ask for one key too
    // many.
    if (!result.paused) WaitForKey();
}

// Both slots need a source and the status Ready; a single one without either keeps Run from
// setting up a battle.
bool BothReady() {
    for (const WarriorSlot& slot : warriorSlots)
        if (slot.sourceName.empty() || slot.status != Ready) return false;
    return true;
}

// Fights one battle for each call. A series is made of repeated calls, since NextCommand gives 'r'
// again while battles are left.
void Run() {
    for (int k = 1; k <= 2; ++k)
        if (warriorSlots[k - 1].sourceName.empty()) SelectWarrior(k);
    if (!BothReady()) return;
    std::string error;
    if (!PrepareBattle(error)) {
        // Without this, NextCommand would answer 'r' again and the series would meet the same
        // error on each pass.
        battlesLeft = 0;
        tui::ShowStatus(error);
        WaitForKey();
        return;
    }
    std::string status = "working..";
    if (!InitBattleDisplay()) {
        // Without a graphics screen the battle runs with the counters on the text screen.
        settings.displayOn = false;
        const std::string why = platform::GraphicsError();
        status = "No graphics" + (why.empty() ? "" : " (" + why + ")") +
                 ": display switched off   " + status;
        // displayOn is false by now, so this second call sets up the text display in place of the
        // graphics one that failed.
        InitBattleDisplay();
    }
    DrawCycleStatus();
    if (!settings.displayOn) {
        // A number of battles below 0 would reach the stepping mode without a graphics screen.
        if (battlesLeft <= 0) battlesLeft = 1;
        tui::ShowStatus(status);
    }
    RunBattle();
}

// The command of one pass: Run while a series goes on and no key waits, else the menu's key.
uint8_t NextCommand() {
    // A waiting key only interrupts the series: battlesLeft is untouched, so after a command such
    // as 'd' the next pass goes on with the remaining battles.
    if (battlesLeft > 0 && !platform::KeyWaiting()) return 'r';
    platform::HideGraphicsWindow();
    if (!startNotice.empty()) {
        tui::ShowStatus(startNotice);
        startNotice.clear();
        tui::GetKey();
    }
    return tui::MenuBar(MenuText());
}

// Each pass leaves the graphics screen of the last battle and draws the settings afresh, so a
// command need not restore the screen. Only 'q' and Esc return, and the clean-up is left to
// RunInteractive.
void MainLoop() {
    for (;;) {
        if (platform::GraphicsActive()) platform::CloseGraph();
        tui::SetColors(15, 0, 0);
        platform::ClearScreen();
        ShowSettingsScreen();
        const uint8_t command = NextCommand();
        switch (command) {
            case 'l':
                // This has to come before the names are cleared, because DeleteAssembledFiles
                // skips a slot without a source and would leave its file behind.
                DeleteAssembledFiles();
                warriorSlots[0].sourceName.clear();
                SelectWarrior(1);
                warriorSlots[1].sourceName.clear();
                SelectWarrior(2);
                ClearTally();
                break;
            case tui::KeyF1:
            case tui::KeyF2:
                EditWarrior(command == tui::KeyF1 ? 1 : 2);
                break;
            case tui::KeyF3:
            case tui::KeyF4: {
                const int k = command == tui::KeyF3 ? 1 : 2;
                // An empty name makes SelectWarrior choose a new source; EditWarrior keeps the
                // name, so that the same source is assembled again.
                warriorSlots[k - 1].sourceName.clear();
                SelectWarrior(k);
                ClearTally();
                break;
            }
            case 'd':
                settings.displayOn = !settings.displayOn;
                break;
            case 'a':
                // A number above 0 starts the series by itself, as NextCommand then gives 'r' on
                // the next pass; the default 0 starts none.
                battlesLeft =
                    static_cast<int16_t>(tui::AskNumber("Number of battles ( 1-50 ) : ", 0));
                break;
            case 'c':
                settings.loadAddress[0] = static_cast<int16_t>(tui::AskNumber(
                    "Load address of warrior 1 ( -1 for random ) : ", settings.loadAddress[0]));
                settings.loadAddress[1] = static_cast<int16_t>(tui::AskNumber(
                    "Load address of warrior 2 ( -1 for random ) : ", settings.loadAddress[1]));
                break;
            case 'e':
                Execute();
                break;
            case 'r':
            case tui::KeyEnter:
                Run();
                break;
            case 'q':
            case tui::KeyEsc:
                return;
            default:
                break;
        }
    }
}

// KORVEX_SEED fixes the placements of a session, so that a series can be replayed.
bool SeedRandom() {
    const char* text = std::getenv("KORVEX_SEED");
    if (text == nullptr || *text == '\0') {
        platform::Randomize();
        return true;
    }
    // strtoull reports overflow through errno but does not reset it on success, so an old error
    // would otherwise reject a good seed.
    errno = 0;
    char* end = nullptr;
    const unsigned long long seed = std::strtoull(text, &end, 10);
    // strtoull accepts a sign and wraps: "-1" would become 18446744073709551615 without an error.
    // The test of end refuses trailing text, as in "12x", and text with no digits, where end stays
    // at the start.
    if (errno != 0 || *end != '\0' || *text == '-' || *text == '+') {
        std::fprintf(stderr,
                     "korvex: KORVEX_SEED must be a number of 0 .. 18446744073709551615, not "
                     "'%s'\n",
                     text);
        return false;
    }
    platform::SetRandomSeed(seed);
    return true;
}

}  // namespace

// The capitals in the words are the letters MainLoop switches on, in lower case: 'c' for loCation,
// for example. A change here needs the matching case there.
std::string MenuText() {
    return std::string(" F!3 F!4 Load Run  F!1 F!2 : edit  Auto Display:") +
           (settings.displayOn ? "yes" : "no") + " loCation Execute Quit";
}

// The slots keep their names, and a file that cannot be removed is passed over silently.
void DeleteAssembledFiles() {
    for (const WarriorSlot& slot : warriorSlots)
        if (!slot.sourceName.empty() && !slot.assembledName.empty())
            std::remove(slot.assembledName.c_str());
}

std::string BuildExecuteParameters(const std::string& parameters) {
    std::string result;
    for (size_t i = 0; i < parameters.size(); ++i) {
        // Past the end a NUL stands for the next character, so a '#' that closes the text is
        // copied as it is, like the one in "#3".
        const char next = i + 1 < parameters.size() ? parameters[i + 1] : '\0';
        if (parameters[i] == '#' && (next == '1' || next == '2')) {
            std::string source = warriorSlots[next - '1'].assembledName;
            // Only the last letter differs between the two names: an assembled "a.rec" gives
            // "a.red". The test for empty is needed because back() on an empty string is
            // undefined.
            if (!source.empty()) source.back() = 'd';
            result += source;
            ++i;
        } else {
            result += parameters[i];
        }
    }
    if (result.size() > ParameterTextMax) result.resize(ParameterTextMax);
    return result;
}

// The template is split before the names go in, so a file name with blanks in it stays one
// argument.
std::vector<std::string> ExecuteArguments() {
    std::vector<std::string> args;
    for (const std::string& word : platform::SplitArguments(settings.executeParameters)) {
        std::string arg = BuildExecuteParameters(word);
        if (!arg.empty()) args.push_back(arg);
    }
    return args;
}

int RunInteractive(const Frontend* frontend) {
    tui::InitWindows();
    tui::InitPickDir();
    // Settings and slots are globals, so they are reset before the file is read; nothing from an
    // earlier call in the same process remains.
    settings = Settings{};
    for (WarriorSlot& slot : warriorSlots)
        slot = WarriorSlot{};
    ReadSettings();
    // The settings and the seed are checked before the front end starts, so their messages reach
    // standard error while the terminal is still untouched, and these returns need no stop().
    const std::string error = SettingsLimitError();
    if (!error.empty()) {
        std::fprintf(stderr, "korvex: %s\n", error.c_str());
        return 1;
    }
    if (!SeedRandom()) return 1;
    startNotice.clear();
    if (settingsOrigin.fileMissing) {
        startNotice = std::string("No ") + SettingsFileName +
                      " here: the initial settings are in use - press a key";
    }
    if (frontend != nullptr) frontend->start();
    tui::DetectVideo();  // now that the screen backend knows whether it has colours
    tui::MouseReset();
    tui::InsertMode = true;
    ClearTally();
    // Set after ReadSettings, so each session begins with the display on, no series and random
    // placement, whatever the file held.
    settings.displayOn = true;
    battlesLeft = 0;
    settings.loadAddress[0] = settings.loadAddress[1] = -1;
    assembler::SetListingSink(&screenListing);

    MainLoop();

    // The slots still hold the names of the last warriors here, which the deletion depends on.
    DeleteAssembledFiles();
    assembler::SetListingSink(nullptr);
    // The hook is a global that outlasts this call, so it is cleared before the screen goes away.
    everyThousandCycles = nullptr;
    if (platform::GraphicsActive()) platform::CloseGraph();
    platform::ShutdownGraphics();
    // The front end started before the screen was used, so it stops last, once graphics have been
    // shut down.
    if (frontend != nullptr) frontend->stop();
    return 0;
}

}  // namespace sim
