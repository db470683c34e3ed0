/*
 * Runs whole battles and checks what they leave behind: the tally, the battles left, the cycles
 * used, the keys read and the tones played. A test puts warriors into the shared engine, sets a
 * budget and a battle count and calls RunBattle, which takes over the settings, runs the battle
 * and scores it; a count of 0 selects the stepping mode. Engine, settings and series are global,
 * so SetUp resets them, and core and queues must be rebuilt between battles of one test. The last
 * test lets the program exit in a child process and checks its output and status.
 */
#include "sim/battle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "platform/keyboard.h"
#include "platform/runtime_error.h"
#include "platform/speaker.h"
#include "platform/scripted_keys/scripted_keys.h"
#include "platform/virtual/text.h"
#include "sim/display/display.h"
#include "tests/display/display_test_support.h"
#include "tests/sim/engine_fixture.h"
#include "tui/keys.h"

namespace {

using displaytest::RunBattle;
using namespace redcode;
using simtest::PackCode;
using simtest::Put;

int tones = 0;
void CountTone(int16_t) {
    ++tones;
}
void Silence() {}
void NoDelay(int16_t) {}
// Counts the tones, and its delay returns at once so that a beep takes no time.
const platform::SpeakerBackend countingSpeaker = {CountTone, Silence, NoDelay};

struct BattleTest : testing::Test {
    void SetUp() override {
        sim::settings = sim::Settings{};
        sim::settings.displayOn = false;
        simtest::ResetEngine(sim::settings.coreSize, 0, 4000);
        displaytest::series.tally = {0, 0, 0};
        displaytest::series.battlesLeft = 0;
        tones = 0;
        platform::keyscript::Use();  // no key until a test presses one
        platform::UseSpeaker(&countingSpeaker);
    }
    void TearDown() override {
        // Catches a battle that reads a key without one waiting, in whichever test it happens.
        EXPECT_FALSE(platform::keyscript::RanOut()) << "the program read a key nobody pressed";
        platform::UseKeyboard(nullptr);
        platform::UseSpeaker(nullptr);
    }
    // Imps at 0 and 4000 unless told otherwise.
    void Imps() {
        Put(0, PackCode(MOV, Direct, Direct), 0, 1);
        Put(4000, PackCode(MOV, Direct, Direct), 0, 1);
    }
    // Prepares another battle within a test; the tally and the settings stay as they are. The core
    // is empty afterwards, so the warriors must be put in again after this call and not before it.
    void Reset() {
        sim::ClearCore(simtest::core);
        sim::ResetQueue(simtest::taskQueues[0]);
        sim::ResetQueue(simtest::taskQueues[1]);
        simtest::taskQueues[0].entries[1].address = 0;
        simtest::taskQueues[1].entries[1].address = 4000;
    }
    void Auto() {
        displaytest::series.battlesLeft = 1;
        RunBattle();
    }
    void ExpectTally(uint32_t wins1, uint32_t wins2, uint32_t ties) {
        EXPECT_EQ(displaytest::series.tally.wins1, wins1);
        EXPECT_EQ(displaytest::series.tally.wins2, wins2);
        EXPECT_EQ(displaytest::series.tally.ties, ties);
    }
};

TEST_F(BattleTest, WarriorTwoDiesAndWarriorOneWins) {
    Put(0, PackCode(JMP, Direct, Direct), 0, 0);  // cell 4000 is DAT 0, 0
    Auto();
    ExpectTally(1, 0, 0);
    // Scoring replaces the cycles left by a mark, by which a later call knows that this battle is
    // already counted.
    EXPECT_EQ(simtest::battle.cyclesLeft, sim::ScoredMark);
    EXPECT_EQ(simtest::battle.cyclesExecuted > 0, true);
}

TEST_F(BattleTest, BothDieInOneCycleCountsForNobody) {
    // No code is put in, so both warriors start on an empty cell and die in the first cycle. That
    // is no tie, yet the battle still uses up one of the series.
    Auto();
    ExpectTally(0, 0, 0);
    EXPECT_EQ(displaytest::series.battlesLeft, 0);
}

TEST_F(BattleTest, SurvivingTheBudgetIsATie) {
    Imps();
    // The count of executed cycles is not reset when a battle starts, so the test takes the
    // difference.
    const int64_t before = simtest::battle.cyclesExecuted;
    Auto();
    ExpectTally(0, 0, 1);
    EXPECT_EQ(simtest::battle.cyclesExecuted - before, 80000);
}

TEST_F(BattleTest, BudgetOfZeroOrLessIsATieAtOnce) {
    for (int32_t budget : {0, -1, -10, INT32_MIN}) {
        // Both warriors now stand on empty cells. A single cycle would kill both and count for
        // nobody, so the four ties also show that no cycle was run.
        Reset();
        sim::settings.cycleBudget = budget;
        const int64_t before = simtest::battle.cyclesExecuted;
        Auto();
        EXPECT_EQ(simtest::battle.cyclesExecuted, before) << budget;
    }
    ExpectTally(0, 0, 4);
}

TEST_F(BattleTest, ScoredOnlyOnce) {
    Imps();
    sim::settings.cycleBudget = 10;
    Auto();
    sim::ScoreAndShow(simtest::battle, displaytest::series);
    sim::ScoreAndShow(simtest::battle, displaytest::series);
    ExpectTally(0, 0, 1);
}

TEST_F(BattleTest, UnfinishedBattleIsNotScored) {
    Imps();
    // Cycles are left and both warriors still have a task, so the battle is not over and scoring
    // must do nothing.
    simtest::battle.cyclesLeft = 5;
    sim::ScoreAndShow(simtest::battle, displaytest::series);
    ExpectTally(0, 0, 0);
}

TEST_F(BattleTest, CountersGoPast256) {
    Put(0, PackCode(JMP, Direct, Direct), 0, 0);
    // A counter of 8 bits would be back at 0 after these 256 wins.
    for (int i = 0; i < 256; ++i) {
        Reset();
        Put(0, PackCode(JMP, Direct, Direct), 0, 0);
        Auto();
    }
    ExpectTally(256, 0, 0);
    Reset();
    Put(0, PackCode(JMP, Direct, Direct), 0, 0);
    Auto();
    ExpectTally(257, 0, 0);
}

TEST_F(BattleTest, SeriesCountsDownAndBeepsOnceAtItsEnd) {
    sim::settings.beepAtEnd = 1;
    sim::settings.cycleBudget = 50;
    displaytest::series.battlesLeft = 3;
    std::vector<int> left;
    for (int i = 0; i < 3; ++i) {
        Reset();
        Imps();
        RunBattle();
        left.push_back(displaytest::series.battlesLeft);
    }
    EXPECT_EQ(left, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(tones, 1);
    ExpectTally(0, 0, 3);
}

TEST_F(BattleTest, KeyBreaksOffTheBattleAndEndsTheSeries) {
    Imps();
    displaytest::series.battlesLeft = 3;
    // The program looks for a key once before each cycle. After 500 polls without one, 500 cycles
    // have run, and the next poll breaks off with 79500 left.
    platform::keyscript::Key('x', platform::keyscript::AfterPolls(500));
    RunBattle();
    ExpectTally(0, 0, 0);  // broken off: not scored
    EXPECT_EQ(platform::keyscript::Reads(), 1);
    EXPECT_EQ(displaytest::series.battlesLeft, 0);
    EXPECT_EQ(simtest::battle.cyclesLeft, 80000 - 500);
}

TEST_F(BattleTest, KeyInTheLastCycleStillScores) {
    Put(0, PackCode(JMP, Direct, Direct), 0, 0);
    Put(4000, PackCode(JMP, Direct, Direct), 1, 0);  // dies in its second step, on DAT at 4001
    displaytest::series.battlesLeft = 3;
    // Asked before cycles 1 and 2, then waiting.
    platform::keyscript::Key('x', platform::keyscript::AfterPolls(2));
    RunBattle();
    ExpectTally(1, 0, 0);
    EXPECT_EQ(platform::keyscript::Reads(), 1);
    // The battle ended by itself, but the waiting key is still read and ends the series; without
    // it two battles would be left.
    EXPECT_EQ(displaytest::series.battlesLeft, 0);
}

TEST_F(BattleTest, DisplayOffCounterHookEveryThousandCycles) {
    std::vector<int32_t> seen;
    Imps();
    sim::settings.cycleBudget = 2500;
    // RunDisplayOff is called directly here, so the budget must first go from the settings into
    // the battle, and StartBattle then loads it into cyclesLeft.
    displaytest::ConfigureFromSettings();
    sim::StartBattle(simtest::battle);
    sim::RunDisplayOff(
        simtest::battle, [] { return false; },
        [&seen] { seen.push_back(simtest::battle.cyclesLeft); });
    // The hook follows the cycles left, not the cycles run: from 2500 it is first called after 500
    // cycles, at 2000.
    EXPECT_EQ(seen, (std::vector<int32_t>{2000, 1000, 0}));
}

TEST_F(BattleTest, TaskLimitStaysWithinTheQueue) {
    // A limit above the queue's capacity is cut to it and a negative one becomes 0.
    EXPECT_EQ(sim::TaskLimit(20000), sim::MaxTaskEntries);
    EXPECT_EQ(sim::TaskLimit(-70000), 0);
    EXPECT_EQ(sim::TaskLimit(800), 800);
}

TEST_F(BattleTest, OutsideASeriesTheSteppingModeRunsTheBattle) {
    Imps();
    sim::settings.cycleBudget = 30;
    displaytest::series.battlesLeft = 0;
    // Space runs one cycle; the one after the end leaves the stepping mode.
    platform::UseVirtualText();
    // 30 spaces for the budget of 30 cycles and one to leave. One read more would run past the
    // script and fail in TearDown.
    platform::keyscript::Bytes(std::string(31, ' '));
    RunBattle();
    platform::StopVirtualText();
    ExpectTally(0, 0, 1);
    EXPECT_EQ(displaytest::series.battlesLeft, 0);
}

// A cell of no instruction ends the interactive program however the battle runs: the exit
// clean-ups first, then the line on standard output (sent to standard error here, where the test
// reads it), and status 0.
struct FaultCase {
    const char* how;
    bool displayOn;
    int16_t battles;  // 0: the stepping mode
    uint8_t key;      // typed in the stepping mode
    int jumps;        // JMP 1s before warrior 2 meets the cell
};

struct UnknownOpcode : displaytest::BattleScreen {
    // Imp against JMP 1s that lead into a cell of no instruction; the program ends in here.
    void Run(const FaultCase& c) {
        sim::settings.displayOn = c.displayOn;
        if (!c.displayOn) platform::UseVirtualText();
        displaytest::Place(1, 0, {displaytest::Imp()});
        for (int i = 0; i < c.jumps; ++i)
            simtest::core[4000 + i] = displaytest::Cell(JMP, Direct, 1, Direct, 0);
        // The opcode stands in the upper four bits of the code, and 11 is not an instruction.
        // Warrior 2 reaches this cell after c.jumps cycles; the 1500 of the display-off case let
        // the counters be printed once before that.
        simtest::core[4000 + c.jumps] = {11 * 16, 0, 0};
        simtest::taskQueues[1].entries[1].address = 4000;
        // Queued until the program waits for the user, which happens in the stepping mode only.
        if (c.key != 0) displaytest::Key(c.key);
        displaytest::series.battlesLeft = c.battles;
        // Writes to the same stream as the final message, so the expected text also proves the
        // order of the two.
        platform::AddExitCleanup([] { std::fputs("clean-ups\n", stderr); });
        dup2(STDERR_FILENO, STDOUT_FILENO);
        Battle();
    }
};

TEST_F(UnknownOpcode, EndsTheProgramHoweverTheBattleRuns) {
    for (const FaultCase& c :
         {FaultCase{"display off", false, 1, 0, 1500}, FaultCase{"display on", true, 1, 0, 10},
          FaultCase{"stepping, run", true, 0, tui::KeyEnter, 10},
          FaultCase{"stepping, one step", true, 0, ' ', 0}}) {
        SCOPED_TRACE(c.how);
        // The call runs in a child process, so the exit, the redirected output and the changed
        // globals do not reach the next case.
        EXPECT_EXIT(Run(c), testing::ExitedWithCode(0),
                    "clean-ups\nUnknown command this is probably a bug\n");
    }
}

}  // namespace
