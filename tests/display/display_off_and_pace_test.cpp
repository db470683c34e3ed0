// The counter line of a battle with the display off, and the pace of runs with it on.
#include <gtest/gtest.h>

#include "display_test_support.h"
#include "platform/virtual/text.h"
#include "sim/menu/warrior_name.h"

namespace displaytest {
namespace {

// Two imps 4000 cells apart move at the same speed and never meet, so a battle runs through its
// whole budget with one task on each side.
class DisplayOff : public BattleScreen {
  protected:
    void SetUp() override {
        BattleScreen::SetUp();
        platform::UseVirtualText();
        sim::settings.displayOn = false;
        Place(1, 0, {Imp()});
        Place(2, 4000, {Imp()});
    }
    void TearDown() override {
        platform::StopVirtualText();
        BattleScreen::TearDown();
    }
};

TEST_F(DisplayOff, HeadingThenCountersEveryThousandCycles) {
    // The counters are printed at 2000, 1000 and 0 cycles left, each time over the same row, so
    // the print for 0 is the one that remains.
    sim::settings.cycleBudget = 2500;
    ASSERT_TRUE(displaytest::InitDisplay());
    EXPECT_FALSE(platform::GraphicsActive());
    EXPECT_EQ(platform::RowTextTrimmed(22), "Task1 Task2 Cycles :");
    sim::DrawCycleStatus(simtest::battle);  // before the first cycle: nothing, though cyclesLeft is 0
    EXPECT_EQ(platform::RowTextTrimmed(22), "Task1 Task2 Cycles :");
    series.battlesLeft = 1;
    displaytest::RunBattle();
    EXPECT_EQ(platform::RowTextTrimmed(22),
              std::string("Task1 Task2 Cycles : ") + "   " + "     1      1      0");
    EXPECT_EQ(series.tally.ties, 1);
}

TEST_F(DisplayOff, EightyLinesOfCountersForAFullBattle) {
    ASSERT_TRUE(displaytest::InitDisplay());
    int prints = 0;
    sim::StartBattle(simtest::battle);
    // The first callback is asked whether to break off and always declines. The second runs at
    // each full thousand: 80000 / 1000 = 80 prints.
    sim::RunDisplayOff(
        simtest::battle, [] { return false; },
        [&prints] {
            ++prints;
            sim::PrintCounters(simtest::battle);
        });
    EXPECT_EQ(prints, 80);
    EXPECT_EQ(platform::RowText(22).substr(24, 20), "     1      1      0");
}

TEST(WarriorDisplayName, FileNameWithoutDirectoryInFifteenColumns) {
    struct Case {
        const char* source;
        const char* shown;
    };
    // What follows the last slash is cut or padded to 15 characters. The extension is kept, and a
    // dot in a directory name has no effect.
    for (const Case& c : {Case{"/home/red/mine.red", "mine.red       "},
                          Case{"abcdefghijklmnopqrst.red", "abcdefghijklmno"},
                          Case{"", "               "}, Case{"dir.v2/imp", "imp            "}}) {
        sim::warriorSlots[0].sourceName = c.source;
        EXPECT_EQ(sim::WarriorDisplayName(1), c.shown) << c.source;
    }
    // The slots are global and this test has no fixture that would restore them.
    sim::warriorSlots[0] = {};
}

class Pace : public BattleScreen {
  protected:
    // Cycles of a run as the battle driver paces them, with the fake clock.
    static void Run(int64_t cycles) {
        // Times the run from the present clock reading. The ten-second test sets the clock back to
        // 0 for each case, so a start time kept from the case before would be wrong.
        sim::RestartPace();
        for (int64_t i = 0; i < cycles; ++i)
            sim::PaceCycle();
    }
};

TEST_F(Pace, FullDefaultBattleTakesTenSeconds) {
    struct Case {
        int level;
        int64_t seconds_us;
    };
    // Level 0 runs 8000 cycles a second and each level up doubles that. At x128 the battle would
    // last 78125 us, but the pace does not wait after every cycle: 70000 us cover 71680 cycles,
    // and the 8320 left over bring no further wait.
    for (const Case& c : {Case{0, 10000000}, Case{1, 5000000}, Case{-1, 20000000},
                          Case{sim::PaceFastest, 70000}, Case{sim::PaceUnlimited, 0}}) {
        sim::SetPaceLevel(c.level);
        fakeClock = FakeClock{};
        Run(80000);
        EXPECT_EQ(fakeClock.now_us, c.seconds_us) << c.level;
    }
}

TEST_F(Pace, RunThatFellBehindStartsOverInsteadOfRacing) {
    sim::SetPaceLevel(0);
    Run(4000);  // half a second
    EXPECT_EQ(fakeClock.now_us, 500000);
    fakeClock.now_us += 3000000;  // the machine stalled for three seconds
    const int64_t slept = fakeClock.slept_us;
    // PaceCycle is called directly because Run would restart the pace and hide the stall. These
    // cycles last one second; a pace that tried to make up for three lost seconds would not sleep
    // here at all.
    for (int i = 0; i < 8000; ++i)
        sim::PaceCycle();
    // The first check after the stall starts over; the rest of the second is paced again.
    EXPECT_GT(fakeClock.slept_us - slept, 900000);
    EXPECT_LE(fakeClock.slept_us - slept, 1000000);
}

TEST_F(Pace, KeysAndTexts) {
    sim::SetPaceLevel(0);
    EXPECT_EQ(sim::PaceText(), "Speed x1");
    EXPECT_FALSE(sim::PaceKey('x'));
    EXPECT_TRUE(sim::PaceKey('+'));
    EXPECT_EQ(sim::PaceText(), "Speed x2");
    // Seven presses lead from x2 to the unlimited pace and the others must change nothing. From
    // x128 it takes 17 steps down to x1/1024, where the levels end as well.
    for (int i = 0; i < 20; ++i)
        sim::PaceKey('+');
    EXPECT_EQ(sim::PaceLevel(), sim::PaceUnlimited);
    EXPECT_EQ(sim::PaceText(), "Speed max");
    sim::PaceKey('-');
    EXPECT_EQ(sim::PaceText(), "Speed x128");
    for (int i = 0; i < 30; ++i)
        sim::PaceKey('-');
    EXPECT_EQ(sim::PaceLevel(), sim::PaceSlowest);
    EXPECT_EQ(sim::PaceText(), "Speed x1/1024");
}

TEST_F(Pace, PacingChangesNothingThatIsExecuted) {
    auto battle = [](int level) {
        // The battle before has rewritten the core and the queues, so both are built anew for an
        // equal start.
        sim::ClearCore(simtest::core);
        sim::ResetQueue(simtest::taskQueues[0]);
        sim::ResetQueue(simtest::taskQueues[1]);
        Place(1, 0, {Cell(redcode::SPL, redcode::Direct, 2, redcode::Direct, 0), Imp()});
        Place(2, 3000,
              {Cell(redcode::ADD, redcode::Immediate, 4, redcode::Direct, 3),
               Cell(redcode::MOV, redcode::Direct, 2, redcode::Indirect, 2),
               Cell(redcode::JMP, redcode::Direct, 7998, redcode::Direct, 0)});
        sim::SetPaceLevel(level);
        series.battlesLeft = 1;
        EXPECT_TRUE(displaytest::InitDisplay());
        sim::DrawCycleStatus(simtest::battle);
        displaytest::RunBattle();
        const uint8_t* frame = platform::FramePixels();
        // Below the speed shown top right.
        return std::vector<uint8_t>(frame + 640 * 11, frame + 640 * 300);
    };
    sim::settings.cycleBudget = 3000;
    const std::vector<uint8_t> paced = battle(0);
    const sim::BattleTally tally = series.tally;
    // Without a sleep in the first battle the comparison would set two unpaced runs against each
    // other.
    EXPECT_GT(fakeClock.sleeps, 0);
    EXPECT_EQ(battle(sim::PaceUnlimited), paced);
    // The tally runs on through both battles, so an equal outcome doubles the total.
    EXPECT_EQ(series.tally.wins1 + series.tally.wins2 + series.tally.ties,
              2 * (tally.wins1 + tally.wins2 + tally.ties));
}

}  // namespace
}  // namespace displaytest
