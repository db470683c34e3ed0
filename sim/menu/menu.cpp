// The interactive program: start-up, the main loop and the menu commands.
#include "sim/menu/menu.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/runtime_error.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "sim/battle.h"
#include "sim/display/display.h"
#include "sim/interactive/settings.h"
#include "sim/interactive/warrior_slot.h"
#include "sim/loader.h"
#include "sim/menu/menu_keys.h"
#include "sim/menu/status_screen.h"
#include "sim/menu/warrior_name.h"
#include "tui/keys.h"
#include "tui/menus.h"
#include "tui/mouse.h"
#include "tui/picker.h"
#include "tui/windows.h"

namespace sim {

Interactive interactive;

namespace {

constexpr size_t ParameterTextMax = 255;

// A warrior that has a source has its assembled file, which korvex deletes when it is done.
bool HasAssembledFile(const WarriorSlot& slot) {
    return !slot.sourceName.empty() && !slot.assembledName.empty();
}

// At a fatal end (a run-time error, the display connection lost) the assembled files go as at
// Quit, but only ordinary files korvex may have written: one without write permission is the
// user's own, which an assembly that then failed could not create.
void DeleteAssembledFilesAtFatalEnd() {
    for (const WarriorSlot& slot : warriorSlots) {
        if (!HasAssembledFile(slot)) continue;
        struct stat info {};
        if (stat(slot.assembledName.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            (info.st_mode & S_IWUSR) == 0)
            continue;
        std::remove(slot.assembledName.c_str());
    }
}

void ClearTally() {
    interactive.series.tally = {0, 0, 0};
}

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
    if (!result.paused) WaitForKey();
}

bool BothReady() {
    for (const WarriorSlot& slot : warriorSlots)
        if (slot.sourceName.empty() || slot.status != Ready) return false;
    return true;
}

// The battle's set-up from the settings and the assembled files: the placements it reduced go
// back into the settings, and the stepping mode's cursor starts on warrior 1.
bool PrepareInteractiveBattle(std::string& error) {
    Battle& battle = interactive.battle;
    ConfigureBattle(battle, settings, settings.loadAddress[0], settings.loadAddress[1]);
    const std::string files[2] = {warriorSlots[0].assembledName, warriorSlots[1].assembledName};
    const bool prepared = PrepareBattleFromFiles(battle, files, error);
    settings.loadAddress[0] = battle.loadAddress[0];
    settings.loadAddress[1] = battle.loadAddress[1];
    if (prepared) display.cursor = battle.position[0];
    return prepared;
}

void Run() {
    for (int k = 1; k <= 2; ++k)
        if (warriorSlots[k - 1].sourceName.empty()) SelectWarrior(k);
    if (!BothReady()) {
        // A series does not go on without its warriors: it would come back here at once.
        interactive.series.battlesLeft = 0;
        return;
    }
    Battle& battle = interactive.battle;
    Series& series = interactive.series;
    std::string error;
    if (!PrepareInteractiveBattle(error)) {
        series.battlesLeft = 0;
        tui::ShowStatus(error);
        WaitForKey();
        return;
    }
    const std::string names[2] = {WarriorDisplayName(1), WarriorDisplayName(2)};
    std::string status = "working..";
    if (!InitBattleDisplay(battle, series.tally, names)) {
        // Without a graphics screen the battle runs with the counters on the text screen.
        settings.displayOn = false;
        const std::string why = platform::GraphicsError();
        status = "No graphics" + (why.empty() ? "" : " (" + why + ")") +
                 ": display switched off   " + status;
        InitBattleDisplay(battle, series.tally, names);
    }
    DrawCycleStatus(battle);
    if (!settings.displayOn) {
        // A number of battles below 0 would reach the stepping mode without a graphics screen.
        if (series.battlesLeft <= 0) series.battlesLeft = 1;
        tui::ShowStatus(status);
    }
    RunBattle(battle, series);
}

// The key of one pass: Run's while a series goes on and no key waits, else the menu's.
uint8_t NextKey() {
    if (interactive.series.battlesLeft > 0 && !platform::KeyWaiting()) return 'r';
    platform::HideGraphicsWindow();
    if (!interactive.startNotice.empty()) {
        tui::ShowStatus(interactive.startNotice);
        interactive.startNotice.clear();
        tui::GetKey();
    }
    return tui::MenuBar(MenuText());
}

void ChooseWarrior(int k) {
    warriorSlots[k - 1].sourceName.clear();
    SelectWarrior(k);
}

void CarryOut(const MenuDecision& command) {
    switch (command.action) {
        case MenuAction::LoadBoth:
            DeleteAssembledFiles();
            ChooseWarrior(1);
            ChooseWarrior(2);
            ClearTally();
            break;
        case MenuAction::Edit:
            EditWarrior(command.warrior);
            break;
        case MenuAction::Choose:
            ChooseWarrior(command.warrior);
            ClearTally();
            break;
        case MenuAction::AskBattles:
            interactive.series.battlesLeft =
                static_cast<int16_t>(tui::AskNumber("Number of battles ( 1-50 ) : ", 0));
            break;
        case MenuAction::AskLocations:
            settings.loadAddress[0] = static_cast<int16_t>(tui::AskNumber(
                "Load address of warrior 1 ( -1 for random ) : ", settings.loadAddress[0]));
            settings.loadAddress[1] = static_cast<int16_t>(tui::AskNumber(
                "Load address of warrior 2 ( -1 for random ) : ", settings.loadAddress[1]));
            break;
        case MenuAction::Execute:
            Execute();
            break;
        case MenuAction::Run:
            Run();
            break;
        case MenuAction::Nothing:
        case MenuAction::Quit:
            break;
    }
}

// Each pass shows the settings screen, takes one key and carries out what MenuCommand makes of
// it, until Quit.
void MainLoop() {
    for (;;) {
        if (platform::GraphicsActive()) platform::CloseGraph();
        tui::SetColors(15, 0, 0);
        platform::ClearScreen();
        ShowSettingsScreen();
        const MenuDecision command = MenuCommand({settings.displayOn}, NextKey());
        settings.displayOn = command.state.displayOn;
        if (command.action == MenuAction::Quit) return;
        CarryOut(command);
    }
}

// KORVEX_SEED fixes the placements of a session, so that a series can be replayed.
bool SeedRandom() {
    platform::RandomGenerator& generator = interactive.battle.random;
    const char* text = std::getenv("KORVEX_SEED");
    if (text == nullptr || *text == '\0') {
        platform::Randomize(generator);
        return true;
    }
    uint64_t seed = 0;
    if (!platform::ParseSeed(text, seed)) {
        std::fprintf(stderr,
                     "korvex: KORVEX_SEED must be a number of 0 .. 18446744073709551615, not "
                     "'%s'\n",
                     platform::Printable(text).c_str());
        return false;
    }
    platform::SetRandomSeed(generator, seed);
    return true;
}

// KORVEX_DIALECT gives the dialect of the warriors the menu assembles: korvex (the default, also
// when unset or empty) or pmars.
bool ReadDialect() {
    const char* text = std::getenv("KORVEX_DIALECT");
    interactive.dialect = assembler::Dialect::Korvex;
    if (text == nullptr || *text == '\0') return true;
    if (assembler::ParseDialect(text, interactive.dialect)) return true;
    std::fprintf(stderr, "korvex: KORVEX_DIALECT must be korvex or pmars, not '%s'\n",
                 platform::Printable(text).c_str());
    return false;
}

}  // namespace

void WaitForKey() {
    platform::HideGraphicsWindow();
    tui::GetKey();
}

std::string MenuText() {
    return std::string(" F!3 F!4 Load Run  F!1 F!2 : edit  Auto Display:") +
           (settings.displayOn ? "yes" : "no") + " loCation Execute Quit";
}

void DeleteAssembledFiles() {
    for (const WarriorSlot& slot : warriorSlots)
        if (HasAssembledFile(slot)) std::remove(slot.assembledName.c_str());
}

std::string BuildExecuteParameters(const std::string& parameters) {
    std::string result;
    for (size_t i = 0; i < parameters.size(); ++i) {
        const char next = i + 1 < parameters.size() ? parameters[i + 1] : '\0';
        if (parameters[i] == '#' && (next == '1' || next == '2')) {
            std::string source = warriorSlots[next - '1'].assembledName;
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
    settings = Settings{};
    for (WarriorSlot& slot : warriorSlots)
        slot = WarriorSlot{};
    const SettingsOrigin origin = ReadSettings(SettingsFileName, settings);
    const std::string error = SettingsLimitError(SettingsFileName, settings, origin);
    if (!error.empty()) {
        std::fprintf(stderr, "korvex: %s\n", platform::Printable(error).c_str());
        return 1;
    }
    if (!SeedRandom()) return 1;
    // A word that is no dialect is a mistake of the command's environment, as a bad option is.
    if (!ReadDialect()) return 2;
    interactive.startNotice.clear();
    if (origin.fileMissing) {
        interactive.startNotice = std::string("No ") + SettingsFileName +
                                  " here: the initial settings are in use - press a key";
    }
    if (frontend != nullptr) frontend->start();
    platform::AddExitCleanup(DeleteAssembledFilesAtFatalEnd);
    tui::DetectVideo();  // now that the screen backend knows whether it has colours
    tui::MouseReset();
    tui::menus.insertMode = true;
    ClearTally();
    settings.displayOn = true;
    interactive.series.battlesLeft = 0;
    settings.loadAddress[0] = settings.loadAddress[1] = -1;

    MainLoop();

    platform::RemoveExitCleanup(DeleteAssembledFilesAtFatalEnd);
    DeleteAssembledFiles();
    if (platform::GraphicsActive()) platform::CloseGraph();
    platform::ShutdownGraphics();
    if (frontend != nullptr) frontend->stop();
    return 0;
}

}  // namespace sim
