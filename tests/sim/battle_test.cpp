#include "sim/battle.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/virtual/text.h"

namespace {

using namespace redcode;
using simtest::PackCode;
using simtest::Put;

// A keyboard whose keys arrive after a given number of questions.
int questionsUntilKey = -1;
int keysRead = 0;
bool ScriptedKeyWaiting() {
    if (questionsUntilKey < 0) return false;
    if (questionsUntilKey == 0) return true;
    --questionsUntilKey;
    return false;
}
uint8_t ScriptedReadChar() {
    ++keysRead;
    questionsUntilKey = -1;
    return 'x';
}
const platform::KeyboardBackend scriptedKeyboard = {ScriptedKeyWaiting, ScriptedReadChar, true};

int tones = 0;
void CountTone(int16_t) {
    ++tones;
}
void Silence() {}
void NoDelay(int16_t) {}
const platform::SpeakerBackend countingSpeaker = {CountTone, Silence, NoDelay};

struct BattleTest : testing::Test {
    void SetUp() override {
        simtest::ResetEngine(8000, 0, 4000);
        sim::battleTally = {0, 0, 0};
        sim::battlesLeft = 0;
        questionsUntilKey = -1;
        keysRead = 0;
        tones = 0;
        platform::UseKeyboard(&scriptedKeyboard);
        platform::UseSpeaker(&countingSpeaker);
    }
    void TearDown() override {
        platform::UseKeyboard(nullptr);
        platform::UseSpeaker(nullptr);
    }
    // Imps at 0 and 4000 unless told otherwise.
    void Imps() {
        Put(0, PackCode(MOV, Direct, Direct), 0, 1);
        Put(4000, PackCode(MOV, Direct, Direct), 0, 1);
    }
    void Reset() {
        sim::ClearCore();
        sim::ResetQueue(sim::taskQueues[0]);
        sim::ResetQueue(sim::taskQueues[1]);
        sim::taskQueues[0].entries[1].address = 0;
        sim::taskQueues[1].entries[1].address = 4000;
    }
    void Auto() {
        sim::battlesLeft = 1;
        sim::RunBattle();
    }
    void ExpectTally(int wins1, int wins2, int ties) {
        EXPECT_EQ(sim::battleTally.wins1, wins1);
        EXPECT_EQ(sim::battleTally.wins2, wins2);
        EXPECT_EQ(sim::battleTally.ties, ties);
    }
};

TEST_F(BattleTest, WarriorTwoDiesAndWarriorOneWins) {
    Put(0, PackCode(JMP, Direct, Direct), 0, 0);  // cell 4000 is DAT 0, 0
    Auto();
    ExpectTally(1, 0, 0);
    EXPECT_EQ(sim::cyclesLeft, sim::ScoredMark);
    EXPECT_EQ(sim::cyclesExecuted > 0, true);
}

TEST_F(BattleTest, BothDieInOneCycleCountsForNobody) {
    Auto();
    ExpectTally(0, 0, 0);
    EXPECT_EQ(sim::battlesLeft, 0);
}

TEST_F(BattleTest, SurvivingTheBudgetIsATie) {
    Imps();
    const int64_t before = sim::cyclesExecuted;
    Auto();
    ExpectTally(0, 0, 1);
    EXPECT_EQ(sim::cyclesExecuted - before, 80000);
}

TEST_F(BattleTest, BudgetOfZeroOrLessIsATieAtOnce) {
    for (int32_t budget : {0, -1, -10, INT32_MIN}) {
        Reset();
        sim::settings.cycleBudget = budget;
        const int64_t before = sim::cyclesExecuted;
        Auto();
        EXPECT_EQ(sim::cyclesExecuted, before) << budget;
    }
    ExpectTally(0, 0, 4);
}

TEST_F(BattleTest, ScoredOnlyOnce) {
    Imps();
    sim::settings.cycleBudget = 10;
    Auto();
    sim::ScoreBattle();
    sim::ScoreBattle();
    ExpectTally(0, 0, 1);
}

TEST_F(BattleTest, UnfinishedBattleIsNotScored) {
    Imps();
    sim::cyclesLeft = 5;
    sim::ScoreBattle();
    ExpectTally(0, 0, 0);
}

TEST_F(BattleTest, CountersWrapAt256) {
    Put(0, PackCode(JMP, Direct, Direct), 0, 0);
    for (int i = 0; i < 256; ++i) {
        Reset();
        Put(0, PackCode(JMP, Direct, Direct), 0, 0);
        Auto();
    }
    ExpectTally(0, 0, 0);
    Reset();
    Put(0, PackCode(JMP, Direct, Direct), 0, 0);
    Auto();
    ExpectTally(1, 0, 0);
}

TEST_F(BattleTest, SeriesCountsDownAndBeepsOnceAtItsEnd) {
    sim::settings.beepAtEnd = 1;
    sim::settings.cycleBudget = 50;
    sim::battlesLeft = 3;
    std::vector<int> left;
    for (int i = 0; i < 3; ++i) {
        Reset();
        Imps();
        sim::RunBattle();
        left.push_back(sim::battlesLeft);
    }
    EXPECT_EQ(left, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(tones, 1);
    ExpectTally(0, 0, 3);
}

TEST_F(BattleTest, KeyBreaksOffTheBattleAndEndsTheSeries) {
    Imps();
    sim::battlesLeft = 3;
    questionsUntilKey = 500;
    sim::RunBattle();
    ExpectTally(0, 0, 0);  // broken off: not scored
    EXPECT_EQ(keysRead, 1);
    EXPECT_EQ(sim::battlesLeft, 0);
    EXPECT_EQ(sim::cyclesLeft, 80000 - 500);
}

TEST_F(BattleTest, KeyInTheLastCycleStillScores) {
    Put(0, PackCode(JMP, Direct, Direct), 0, 0);
    Put(4000, PackCode(JMP, Direct, Direct), 1, 0);  // dies in its second step, on DAT at 4001
    sim::battlesLeft = 3;
    questionsUntilKey = 2;  // asked before cycles 1 and 2, then waiting
    sim::RunBattle();
    ExpectTally(1, 0, 0);
    EXPECT_EQ(keysRead, 1);
    EXPECT_EQ(sim::battlesLeft, 0);
}

TEST_F(BattleTest, DisplayOffCounterHookEveryThousandCycles) {
    static std::vector<int32_t> seen;
    seen.clear();
    sim::everyThousandCycles = [] { seen.push_back(sim::cyclesLeft); };
    Imps();
    sim::settings.cycleBudget = 2500;
    Auto();
    sim::everyThousandCycles = nullptr;
    EXPECT_EQ(seen, (std::vector<int32_t>{2000, 1000, 0}));
}

TEST_F(BattleTest, TaskLimitStaysWithinTheQueue) {
    sim::settings.maxTasks = 20000;
    EXPECT_EQ(sim::TaskLimit(), sim::MaxTaskEntries);
    sim::settings.maxTasks = -70000;
    EXPECT_EQ(sim::TaskLimit(), 0);
    sim::settings.maxTasks = 800;
    EXPECT_EQ(sim::TaskLimit(), 800);
}

TEST_F(BattleTest, OutsideASeriesTheSteppingModeRunsTheBattle) {
    Imps();
    sim::settings.cycleBudget = 30;
    sim::battlesLeft = 0;
    // Space runs one cycle; the one after the end leaves the stepping mode.
    platform::UseVirtualText();
    platform::ScriptText(std::string(31, ' '));
    sim::RunBattle();
    platform::StopVirtualText();
    ExpectTally(0, 0, 1);
    EXPECT_EQ(sim::battlesLeft, 0);
}

}  // namespace
