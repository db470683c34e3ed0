// The main menu end to end on the virtual screen: loading, running, series, the macro command,
// the Execute command, the load addresses and the assembled files.
#include "sim/menu/menu.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "platform/runtime_error.h"
#include "platform/scripted_keys/scripted_keys.h"
#include "platform/virtual/text.h"
#include "sim/battle.h"
#include "sim/display/display.h"
#include "sim/interactive/settings.h"
#include "sim/interactive/warrior_slot.h"
#include "sim/loader.h"
#include "tests/menu/menu_fixture.h"
#include "tui/keys.h"

namespace menutest {
namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Keys are queued in the order the program asks for them, so a script reads like a session: the
// command, the picks it leads to, a snapshot at the next wait, then the quit. A key too many or
// too few shifts all that follow, since the next question takes whatever comes next.
TEST_F(MenuTest, RunWithNoWarriorsPicksBothAndRunsOneBattleWithTheDisplayOff) {
    Settings();
    Write("imp.red", ImpSource);
    Write("stone.red", StoneSource);
    // With both slots empty, r leads to the two pickers before the battle, warrior 1 first, so the
    // picks stand after the command and not before it.
    keyscript::Bytes("r", OnlyByRead);
    Pick('i');
    Pick('s');
    // The budget is 80000 cycles, so the 79000 checked below means 1000 cycles done at the last
    // update. Poll 1499 lies halfway to the next update, which keeps the expected counter from
    // hanging on a few polls more or less.
    platform::ScriptSnapshot(keyscript::AfterPolls(1499));  // in the middle of the first battle
    platform::ScriptSnapshot(OnlyByRead);                   // the menu after it
    keyscript::Bytes("q", OnlyByRead);
    ASSERT_EQ(RunKorvex(), 0);
    // ASSERT and not EXPECT: a failed count must leave the test here, or the indexing below would
    // read past the end of the snapshots.
    ASSERT_EQ(platform::Snapshots().size(), 2u);

    const std::string& during = platform::Snapshots()[0];
    EXPECT_TRUE(Contains(Row(during, 24), "display switched off")) << Text(during);
    EXPECT_TRUE(Contains(Row(during, 24), "working..")) << Text(during);
    // The counters of the last multiple of 1000 cycles: both warriors alive, 79000 cycles left.
    EXPECT_EQ(Row(during, 22), "Task1 Task2 Cycles :         1      1  79000") << Text(during);

    const std::string& menu = platform::Snapshots()[1];
    EXPECT_TRUE(Contains(Row(menu, 14), "Warrior  1 : imp.red           1 lines")) << Text(menu);
    EXPECT_TRUE(Contains(Row(menu, 15), "Warrior  2 : stone.red         4 lines")) << Text(menu);
    // The warriors load at random addresses and no seed is set, so who wins is open. One battle
    // adds one to exactly one of the three counters, which makes their sum the part that can be
    // checked.
    const uint32_t total = sim::interactive.series.tally.wins1 + sim::interactive.series.tally.wins2 + sim::interactive.series.tally.ties;
    EXPECT_EQ(total, 1);
    EXPECT_TRUE(Contains(Row(menu, 24), "Display:no")) << Text(menu);
}

TEST_F(MenuTest, SeriesOfThreeHundredShowsItsTallyInFull) {
    // At 100 cycles a battle the 300 ties cost 30000 cycles together, less than one battle of the
    // usual 80000.
    Settings("", "", "", 100);
    Write("imp.red", ImpSource);
    // The copy needs another first letter, because Pick jumps to the first file that starts with
    // the letter it is given.
    Write("jimp.red", ImpSource);  // imp against imp: both run on, every battle is a tie
    keyscript::Bytes("l", OnlyByRead);
    Pick('i');
    Pick('j');
    keyscript::Bytes("d", OnlyByRead);  // the display off
    // The command letter, the digits for its question and the Enter that closes the answer, in one
    // string.
    keyscript::Bytes("a300\r", OnlyByRead);
    platform::ScriptSnapshot(OnlyByRead);  // the menu once the series is over
    keyscript::Bytes("q", OnlyByRead);
    ASSERT_EQ(RunKorvex(), 0);
    ASSERT_EQ(platform::Snapshots().size(), 1u);
    const std::string& menu = platform::Snapshots()[0];
    // The row is compared whole, so a three-digit count that was cut off or moved out of its
    // column would fail.
    EXPECT_EQ(Row(menu, 17), "                           Result     : 0  0  300") << Text(menu);
    EXPECT_TRUE(Contains(Row(menu, 24), "Display:no")) << Text(menu);
    EXPECT_EQ(sim::interactive.series.tally.ties, 300u);
    EXPECT_EQ(sim::interactive.series.battlesLeft, 0);
}

TEST_F(MenuTest, AssemblyErrorShowsTheListingAndBlocksRun) {
    Settings();
    // An immediate B operand gives mov no address to write to; this is what the listing reports as
    // a bad addressing mode.
    Write("bad.red", "start   mov #1, #2\n");
    Write("imp.red", ImpSource);
    keyscript::Bytes("l", OnlyByRead);
    Pick('b');
    platform::ScriptSnapshot(OnlyByRead);  // the listing waits for a key
    // The listing holds the program until a key comes. Without this blank it would swallow the
    // first key of the next Pick, and the choice of warrior 2 would go wrong.
    keyscript::Bytes(" ", OnlyByRead);
    Pick('i');
    keyscript::Bytes("r", OnlyByRead);  // refused: warrior 1 is in error
    platform::ScriptSnapshot(OnlyByRead);
    keyscript::Bytes("q", OnlyByRead);
    ASSERT_EQ(RunKorvex(), 0);
    ASSERT_EQ(platform::Snapshots().size(), 2u);
    const std::string listing = Text(platform::Snapshots()[0]);
    EXPECT_TRUE(Contains(listing, "<==pass1")) << listing;
    EXPECT_TRUE(Contains(listing, "<== bad addressing mode")) << listing;
    const std::string& menu = platform::Snapshots()[1];
    EXPECT_TRUE(Contains(Row(menu, 14), "         │ Error           Warrior  1 : bad.red"))
        << Text(menu);
    // The result still at zero after r shows that no battle took place, not even one that was then
    // thrown away.
    EXPECT_TRUE(Contains(Row(menu, 17), "Result     : 0  0  0")) << Text(menu);
    EXPECT_EQ(sim::warriorSlots[0].status, sim::AssemblyError);
}

// A series whose warrior does not assemble ends at once, back in the menu, instead of asking to
// run again and again until a key is pressed.
TEST_F(MenuTest, AutoWithAWarriorInErrorEndsTheSeries) {
    Settings();
    Write("bad.red", "start   mov #1, #2\n");
    Write("imp.red", ImpSource);
    // The series is asked for while both slots are empty, so the pickers come after the answer 5
    // and the error turns up inside the series that has already been requested.
    keyscript::Bytes("a5\r", OnlyByRead);
    Pick('b');
    keyscript::Bytes(" ", OnlyByRead);  // after the listing
    Pick('i');
    platform::ScriptSnapshot(OnlyByRead);
    keyscript::Bytes("q", OnlyByRead);
    ASSERT_EQ(RunKorvex(), 0);
    // Five battles were asked for and none was fought, yet the count of battles left is back at 0.
    // A remainder here would keep the series going.
    EXPECT_EQ(sim::interactive.series.battlesLeft, 0);
    EXPECT_EQ(sim::warriorSlots[0].status, sim::AssemblyError);
    EXPECT_TRUE(Contains(Row(platform::Snapshots()[0], 17), "Result     : 0  0  0"))
        << Text(platform::Snapshots()[0]);
}

TEST_F(MenuTest, SourcesThatAreNotRedFilesGoThroughTheMacroCommand) {
    // The script notes its arguments and copies the source to the same name ending in .red. The
    // expansion cuts from the last dot on, so "my war.m" gives "my war.red"; the quotes keep the
    // blank inside one argument.
    const std::string copy = "echo \"$@\" >> args; cp \"$1\" \"${1%.*}.red\"\n";
    struct Case {
        std::string macro;
        std::string body;  // empty: no such program
        std::string source;
        sim::LoadStatus status;
        std::string statusLine;  // what the status line shows at the key wait ("" for none)
    } cases[] = {
        {"./macro.sh", copy, "x.m", sim::Ready, ""},
        {"./macro.sh", copy, "my war.m", sim::Ready, ""},
        {"./macro.sh", copy, "X.RED", sim::Ready, ""},
        {"./macro.sh", "echo \"$@\" >> args; exit 3\n", "x.m", sim::MacroError, "-"},
        {"./macro.sh", "echo \"$@\" >> args\n", "x.m", sim::MacroError,
         "The macro command left no "},
        {"./missing.sh", "", "x.m", sim::MacroError, "Dos error"},
    };
    // Three cases leave a .red file and load. The other three fail in different ways: the command
    // ends with status 3, it ends well but leaves no .red file, or it cannot be started.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macro + " " + c.source + " " + c.body);
        // Leftovers would blur the cases. The scripts append to args, so an old line would spoil
        // the exact comparison, and an x.red from the first case would pass for the output of a
        // macro that wrote none.
        std::remove(dir.File("args").c_str());
        std::remove(dir.File("x.red").c_str());
        Settings(c.macro);
        if (!c.body.empty()) Script("macro.sh", c.body);
        Write(c.source, ImpSource);
        // Snapshots pile up over the runs within one test, so the position of this run's first one
        // has to be noted before it starts.
        const size_t before = platform::Snapshots().size();
        keyscript::Key(tui::KeyF3, OnlyByRead);
        PickByName(c.source);
        // A failed macro command stops for a key before the menu returns, which takes one more
        // snapshot and one more key than a load that works.
        if (c.status == sim::MacroError) {
            platform::ScriptSnapshot(OnlyByRead);
            keyscript::Bytes(" ", OnlyByRead);
        }
        platform::ScriptSnapshot(OnlyByRead);
        keyscript::Bytes("q", OnlyByRead);
        ASSERT_EQ(RunKorvex(), 0);
        const std::string& menu = platform::Snapshots().back();
        EXPECT_EQ(sim::warriorSlots[0].status, c.status) << Text(menu);
        if (c.status == sim::Ready) {
            // echo joins its arguments with blanks, so this line looks the same for a path split
            // at its blank. That the path came whole follows from the Ready status: cp copies just
            // the first argument.
            EXPECT_EQ(Read("args"), dir.File(c.source) + "\n");
            EXPECT_TRUE(Contains(Row(menu, 14), "1 lines")) << Text(menu);
        } else {
            ASSERT_EQ(platform::Snapshots().size(), before + 2);
            const std::string status = Row(platform::Snapshots()[before], 24);
            // The mark "-" asks for an empty status line, since a command that ran and returned an
            // error status gets no message from the menu.
            if (c.statusLine == "-") {
                EXPECT_EQ(status, "");  // no message
            } else {
                EXPECT_TRUE(Contains(status, c.statusLine)) << status;
            }
            EXPECT_TRUE(Contains(Row(menu, 14), "│ Macro error     Warrior  1 :")) << Text(menu);
        }
        std::remove(dir.File(c.source).c_str());
    }
}

TEST_F(MenuTest, AutoRunsTheSeriesWithoutTheMenuAndTheSameSeedGivesTheSameTally) {
    Settings("", "", "", 80000, 1);
    Write("imp.red", ImpSource);
    Write("stone.red", StoneSource);
    sim::BattleTally tallies[2];
    for (sim::BattleTally& tally : tallies) {
        // The seed is set again before each run, and each run loads the same warriors in the same
        // order. Other picks or another order could change the battles even with an equal seed.
        setenv("KORVEX_SEED", "7", 1);
        FreshScreen();  // the speaker log from the start
        keyscript::Bytes("l", OnlyByRead);
        Pick('s');
        Pick('i');
        keyscript::Bytes("a3\r", OnlyByRead);
        platform::ScriptSnapshot(OnlyByRead);  // the menu once the series is over
        keyscript::Bytes("q", OnlyByRead);
        ASSERT_EQ(RunKorvex(), 0);
        tally = sim::interactive.series.tally;
        EXPECT_EQ(tally.wins1 + tally.wins2 + tally.ties, 3);
        EXPECT_EQ(sim::interactive.series.battlesLeft, 0);
        // The tone sounds once, after the third battle.
        EXPECT_EQ(platform::SpeakerLog(), "sound 300;delay 100;nosound;");
    }
    // The sum is 3 in both runs whatever happens, so the counters are compared one by one to show
    // that the battles themselves were repeated.
    EXPECT_EQ(tallies[0].wins1, tallies[1].wins1);
    EXPECT_EQ(tallies[0].wins2, tallies[1].wins2);
    EXPECT_EQ(tallies[0].ties, tallies[1].ties);
}

TEST_F(MenuTest, AKeyDuringASeriesEndsItAfterTheRunningBattle) {
    // Two imps never end before the budget: every battle takes 3000 cycles.
    Settings("", "", "", 3000);
    Write("imp.red", ImpSource);
    Write("pmi.red", ImpSource);
    keyscript::Bytes("l", OnlyByRead);
    Pick('i');
    Pick('p');
    keyscript::Bytes("a3\r", OnlyByRead);
    // The polls are counted on from one battle to the next. The first battle uses up about 3000 of
    // them, so 3999 lands near cycle 1000 of the second, far from both of its ends.
    keyscript::Key('x', keyscript::AfterPolls(3999));  // in the second battle
    platform::ScriptSnapshot(OnlyByRead);
    keyscript::Bytes("q", OnlyByRead);
    ASSERT_EQ(RunKorvex(), 0);
    // The first battle counted; the second was broken off unscored; the third never ran.
    EXPECT_EQ(sim::interactive.series.tally.ties, 1);
    EXPECT_EQ(sim::interactive.series.tally.wins1 + sim::interactive.series.tally.wins2, 0);
    EXPECT_EQ(sim::interactive.series.battlesLeft, 0);
    // A word of the menu bar on row 24 shows that the program went back to waiting for a command
    // and did not go on with the series.
    EXPECT_TRUE(Contains(Row(platform::Snapshots().back(), 24), "loCation"))
        << Text(platform::Snapshots().back());
}

TEST_F(MenuTest, LoCationFixesTheLoadAddresses) {
    Settings();
    Write("imp.red", ImpSource);
    Write("stone.red", StoneSource);
    keyscript::Bytes("c", OnlyByRead);
    // Two Del keys go before the digits at both questions, to clear what the field holds. A
    // character left over would show in rows 10 and 11, which are compared whole.
    keyscript::Key(tui::KeyDel, OnlyByRead);
    keyscript::Key(tui::KeyDel, OnlyByRead);
    keyscript::Bytes("100\r", OnlyByRead);
    keyscript::Key(tui::KeyDel, OnlyByRead);
    keyscript::Key(tui::KeyDel, OnlyByRead);
    keyscript::Bytes("4000\r", OnlyByRead);
    // The snapshot is taken before the run, so it proves what the menu shows, while the positions
    // checked after the run prove what the battle used.
    platform::ScriptSnapshot(OnlyByRead);
    keyscript::Bytes("r", OnlyByRead);
    Pick('i');
    Pick('s');
    keyscript::Bytes("q", OnlyByRead);
    ASSERT_EQ(RunKorvex(), 0);
    const std::string& menu = platform::Snapshots()[0];
    EXPECT_EQ(Row(menu, 10), "                           Location 1 : 100");
    EXPECT_EQ(Row(menu, 11), "                           Location 2 : 4000");
    // The arrays count from 0, so position[0] belongs to warrior 1 and to the row "Location 1".
    EXPECT_EQ(sim::interactive.battle.position[0], 100);
    EXPECT_EQ(sim::interactive.battle.position[1], 4000);
    EXPECT_EQ(sim::display.cursor, 100);  // the stepping mode starts on warrior 1
}

TEST_F(MenuTest, ExecuteGivesTheProgramTheWarriorsSourcesAsArguments) {
    // The template has two blanks in a row, a #3 and a lone #. The expected arguments show that
    // the double blank makes no empty argument and that the last two are passed on unchanged.
    Settings("", "./record.sh", "-v #1  #2 #3 #");
    // One bracketed line for each argument makes a split visible: "b c.red" cut at its blank would
    // come out as two lines.
    Script("record.sh", "for a in \"$@\"; do echo \"[$a]\"; done > args\n");
    Write("a.red", ImpSource);
    Write("b c.red", StoneSource);
    keyscript::Bytes("l", OnlyByRead);
    Pick('a');
    Pick('b');
    keyscript::Bytes("e", OnlyByRead);
    platform::ScriptSnapshot(OnlyByRead);  // waiting for a key after the program
    // The blank ends the wait that follows the program; the q then reaches the menu.
    keyscript::Bytes(" q", OnlyByRead);
    ASSERT_EQ(RunKorvex(), 0);
    EXPECT_EQ(Read("args"),
              "[-v]\n[" + dir.File("a.red") + "]\n[" + dir.File("b c.red") + "]\n[#3]\n[#]\n");
    const std::string screen = Text(platform::Snapshots()[0]);
    // rfind with position 0 can match at the start only, so this is a test of the beginning. The
    // text before the path has 27 characters, and with 40 of the path that makes 67, which stays
    // inside the first row of 80.
    EXPECT_EQ(screen.rfind("Executing : ./record.sh -v " + dir.File("a.red").substr(0, 40), 0), 0u)
        << screen;
}

TEST_F(MenuTest, ExecuteOfAProgramThatCannotStartSaysSo) {
    Settings("", "./missing.sh", "#1");
    keyscript::Bytes("e", OnlyByRead);
    platform::ScriptSnapshot(OnlyByRead);
    keyscript::Bytes(" q", OnlyByRead);
    ASSERT_EQ(RunKorvex(), 0);
    const std::string screen = Text(platform::Snapshots()[0]);
    // No warrior is loaded, so #1 is replaced by nothing, and Row drops the blank that is left at
    // the end.
    EXPECT_EQ(Row(platform::Snapshots()[0], 1), "Executing : ./missing.sh");
    EXPECT_TRUE(Contains(screen, "Dos error")) << screen;
}

TEST_F(MenuTest, TheEditorGetsTheSourceAsOneArgumentAndNoneForAnEmptySlot) {
    Settings("", "", "", 80000, 0, "./edit.sh");
    // The count $# tells a missing argument from an empty one: the first would give "0 []", the
    // second "1 []".
    Script("edit.sh", "echo \"$# [$1]\" >> args\n");
    Write("my imp.red", ImpSource);
    keyscript::Key(tui::KeyF1,
                   OnlyByRead);  // empty slot: the editor without an argument, then the picker
    Pick('m');
    // The slot has a source now, so this F1 opens the editor on it and no picker follows; hence no
    // Pick between it and the quit.
    keyscript::Key(tui::KeyF1, OnlyByRead);
    keyscript::Bytes("q", OnlyByRead);
    ASSERT_EQ(RunKorvex(), 0);
    EXPECT_EQ(Read("args"), "0 []\n1 [" + dir.File("my imp.red") + "]\n");
    EXPECT_EQ(sim::warriorSlots[0].status, sim::Ready);
}

TEST_F(MenuTest, LoadAndQuitDeleteTheAssembledFiles) {
    Settings();
    Write("imp.red", ImpSource);
    Write("stone.red", StoneSource);
    Write("pmi.red", ImpSource);
    keyscript::Bytes("l", OnlyByRead);
    Pick('i');
    Pick('s');
    keyscript::Bytes("l", OnlyByRead);         // deletes imp.rec and stone.rec before it asks again
    keyscript::Bytes("\x1b\x1b", OnlyByRead);  // both pickers given up
    keyscript::Bytes("q", OnlyByRead);
    ASSERT_EQ(RunKorvex(), 0);
    EXPECT_FALSE(Exists("imp.rec"));
    EXPECT_FALSE(Exists("stone.rec"));

    // This run loads once and then quits, so here it is the quit that has to delete the files, not
    // a second load.
    keyscript::Bytes("l", OnlyByRead);
    Pick('i');
    Pick('p');
    keyscript::Bytes("q", OnlyByRead);
    ASSERT_EQ(RunKorvex(), 0);
    EXPECT_FALSE(Exists("imp.rec"));
    EXPECT_FALSE(Exists("pmi.rec"));
    // The sources must outlive the program; the assembled .rec files are the ones it removes.
    EXPECT_TRUE(Exists("imp.red"));
}

// A fatal end (here a run-time error, in a child of the test) while the menu waits for a key.
TEST_F(MenuTest, AFatalEndDeletesTheAssembledFilesExceptAReadOnlyOne) {
    Settings();
    Write("imp.red", ImpSource);
    Write("stone.red", StoneSource);
    struct Case {
        bool impReadOnly;  // imp.rec without write permission at the end
        bool impLeft, stoneLeft;
    } cases[] = {{false, false, false}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.impReadOnly ? "imp.rec read-only" : "both writable");
        keyscript::Bytes("l", OnlyByRead);
        Pick('i');
        Pick('s');
        // The lambda runs when the menu asks for its next key. At that moment both warriors are
        // assembled and their files exist, a state that is over once RunKorvex has returned.
        platform::keyscript::Call(
            [&] {
                // ASSERT inside the lambda leaves just the lambda; the program and the test go on
                // after it.
                ASSERT_TRUE(Exists("imp.rec"));
                ASSERT_TRUE(Exists("stone.rec"));
                // POSIX lets a file be deleted by whoever may write to its folder, whatever the
                // file's own mode, so a read-only imp.rec stays only if the program itself spares
                // it.
                if (c.impReadOnly) chmod(dir.File("imp.rec").c_str(), 0444);
                // The statement ends a child process, so the program in the parent is still
                // waiting for its key. The files are shared by both, which lets the parent see
                // what the child deleted.
                EXPECT_EXIT(platform::RuntimeError(platform::HeapOverflow, "Heap overflow", ""),
                            testing::ExitedWithCode(203), "Runtime error 203: Heap overflow");
                EXPECT_EQ(Exists("imp.rec"), c.impLeft);
                EXPECT_EQ(Exists("stone.rec"), c.stoneLeft);
                // With its write permission back, the imp.rec that was spared can be deleted by
                // the normal quit, as checked below. In the first case the file is already gone
                // and the call has no effect.
                chmod(dir.File("imp.rec").c_str(), 0644);
            },
            platform::keyscript::OnlyByRead);
        keyscript::Bytes("q", OnlyByRead);
        ASSERT_EQ(RunKorvex(), 0);
        EXPECT_FALSE(Exists("imp.rec"));
    }

    // Once the program has ended, a fatal end deletes nothing of it.
    Write("imp.rec", "x");
    Write("stone.rec", "x");
    // The cleanups run in a child that then ends with a status of its own, so the test process
    // stays as it was and the two files on disk tell the outcome.
    EXPECT_EXIT(
        {
            platform::RunExitCleanups();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_TRUE(Exists("imp.rec"));
    EXPECT_TRUE(Exists("stone.rec"));
}

TEST_F(MenuTest, MissingSettingsFileGivesTheInitialValuesAndSaysSoOnce) {
    // Warriors left from before the start are forgotten: the program starts with none chosen.
    sim::warriorSlots[0].sourceName = "x.red";
    sim::warriorSlots[1].status = sim::AssemblyError;
    // Settings is not called, so the folder has no korvex.int. The first wait shows the notice,
    // the blank answers it, and the second wait has the ordinary menu bar again.
    platform::ScriptSnapshot(OnlyByRead);
    keyscript::Bytes(" ", OnlyByRead);
    platform::ScriptSnapshot(OnlyByRead);
    keyscript::Bytes("q", OnlyByRead);
    ASSERT_EQ(RunKorvex(), 0);
    EXPECT_EQ(sim::warriorSlots[0].sourceName, "");
    EXPECT_EQ(sim::warriorSlots[1].status, sim::Ready);
    const std::string& notice = platform::Snapshots()[0];
    EXPECT_TRUE(Contains(Row(notice, 24), "No korvex.int here")) << Text(notice);
    EXPECT_EQ(Row(notice, 3), "                           Coresize   : 8000");
    EXPECT_EQ(Row(notice, 4), "                           Cycles     : 80000");
    EXPECT_TRUE(Contains(Row(platform::Snapshots()[1], 24), "Display:yes"))
        << Text(platform::Snapshots()[1]);
}

TEST_F(MenuTest, BadSettingsAndSeedStopBeforeAnythingIsShown) {
    // The screen as it is before any run. An equal dump after each refused start shows that the
    // program drew nothing before it gave up; no keys are scripted because it never gets to ask
    // for one.
    const std::string fresh = platform::DumpScreen();
    Write("korvex.int", "20000\r\n");
    EXPECT_EQ(RunKorvex(), 1);
    Settings();
    setenv("KORVEX_SEED", "seven", 1);
    EXPECT_EQ(RunKorvex(), 1);
    EXPECT_EQ(platform::DumpScreen(), fresh);
    // The bad seed has to go first, or its exit status 1 could come instead of the 2 expected for
    // a bad dialect.
    unsetenv("KORVEX_SEED");
    // A wrong capital, an unknown word and a leading blank: the dialect is matched exactly,
    // without trimming or folding case.
    for (const char* word : {"Pmars", "88", " korvex"}) {
        setenv("KORVEX_DIALECT", word, 1);
        EXPECT_EQ(RunKorvex(), 2) << word;
        EXPECT_EQ(platform::DumpScreen(), fresh) << word;
    }
}

// A source of the hills' dialect: a FOR block, and ;assert lines that hold only when the
// predefined names read the settings (core 800, cycles 1234, tasks 77) and the series of 2.
const char* const hillsSource =
    ";assert CORESIZE == 800 && MAXPROCESSES == 77\n"
    ";assert MAXCYCLES == 1234 && ROUNDS == 2\n"
    "i   for 2\n"
    "    mov 0, 1\n"
    "    rof\n";
// Written out by hand because Settings has no parameter for the core size or the task limit, which
// the assert lines test. The first three lines are the core, the cycles and the tasks.
const char* const hillsSettings =
    "800\r\n1234\r\n77\r\nted.com\r\n2\r\n14\r\n0\r\n0 0 0\r\n\r\n*.red\r\n\r\n\r\n";

TEST_F(MenuTest, KorvexDialectPmarsAssemblesWithTheSettingsAndTheSeries) {
    Write("korvex.int", hillsSettings);
    Write("hills.red", hillsSource);
    Write("imp.red", ImpSource);
    setenv("KORVEX_DIALECT", "pmars", 1);
    keyscript::Bytes("d", OnlyByRead);  // the display off
    // The series comes before the picks because the source is assembled as it is picked, and
    // ROUNDS must already be 2 by then.
    keyscript::Bytes("a2\r", OnlyByRead);
    Pick('h');
    Pick('i');
    platform::ScriptSnapshot(OnlyByRead);  // the menu once the series is over
    keyscript::Bytes("q", OnlyByRead);
    ASSERT_EQ(RunKorvex(), 0);
    EXPECT_EQ(sim::warriorSlots[0].status, sim::Ready);
    EXPECT_EQ(sim::warriorSlots[1].status, sim::Ready);
    const sim::BattleTally& tally = sim::interactive.series.tally;
    EXPECT_EQ(tally.wins1 + tally.wins2 + tally.ties, 2u);
}

// Loaded without a series, the source's ROUNDS is 1 and its second ;assert is false.
TEST_F(MenuTest, KorvexDialectKorvexOrAFalseAssertRefusesTheHillsSource) {
    struct Case {
        const char* dialect;  // nullptr: unset
        const char* reason;
    };
    // In the first three cases the word for is refused as an opcode. In the last one it is
    // understood, and the source fails later, at the assert on the number of rounds.
    const Case cases[] = {
        {nullptr, "<== bad opcode"},
        {"", "<== bad opcode"},
        {"korvex", "<== bad opcode"},
        {"pmars", "ROUNDS == 2 is false"},
    };
    Write("korvex.int", hillsSettings);
    Write("hills.red", hillsSource);
    Write("imp.red", ImpSource);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialect == nullptr ? "unset" : c.dialect);
        if (c.dialect != nullptr) setenv("KORVEX_DIALECT", c.dialect, 1);
        keyscript::Bytes("l", OnlyByRead);
        Pick('h');
        platform::ScriptSnapshot(OnlyByRead);  // the listing waits for a key
        keyscript::Bytes(" ", OnlyByRead);
        Pick('i');
        keyscript::Bytes("q", OnlyByRead);
        ASSERT_EQ(RunKorvex(), 0);
        // The snapshots of the earlier cases are still in the list, so the listing of this case is
        // the last one.
        const std::string listing = Text(platform::Snapshots().back());
        EXPECT_TRUE(Contains(listing, c.reason)) << listing;
        EXPECT_EQ(sim::warriorSlots[0].status, sim::AssemblyError);
        EXPECT_EQ(sim::warriorSlots[1].status, sim::Ready);
        unsetenv("KORVEX_DIALECT");
        FreshScreen();
    }
}

TEST(BuildExecuteParameters, ReplacesHashOneAndHashTwoOnly) {
    // The slot holds the assembled name, and #1 turns it into the source's name: "/w/a.rec" gives
    // "/w/a.red". The slot without a name gives nothing, which leaves the blank before #2 at the
    // end of the first result.
    sim::warriorSlots[0].assembledName = "/w/a.rec";
    sim::warriorSlots[1].assembledName = "";
    EXPECT_EQ(sim::BuildExecuteParameters("-v #1 #2"), "-v /w/a.red ");
    EXPECT_EQ(sim::BuildExecuteParameters("#3 ## #"), "#3 ## #");
    EXPECT_EQ(sim::BuildExecuteParameters("#1#1"), "/w/a.red/w/a.red");
    // The result is cut at 255 characters, here from 300.
    EXPECT_EQ(sim::BuildExecuteParameters(std::string(300, 'x')).size(), 255u);
    // The slots are global and this test has no fixture to reset them, so it empties them itself
    // for the tests that follow.
    sim::warriorSlots[0] = {};
    sim::warriorSlots[1] = {};
}

}  // namespace
}  // namespace menutest
