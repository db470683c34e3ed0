// The match runner: a pair's tally for a seed does not depend on the threads or on the pairs
// beside it, the first mover alternates when told, a stopped run stops, a fault names the run's
// first, and arguments that cannot run say why.
#include "sim/match/match.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "asm/redcode.h"
#include "sim/assemble_image.h"
#include "tests/support/example_image.h"

namespace {

using sim::MatchEnd;
using sim::MatchPair;
using sim::MatchSettings;
using sim::PairTally;
using sim::WarriorImage;

using testsupport::ExampleImage;

struct MatchTest : testing::Test {
    std::vector<WarriorImage> images{ExampleImage("pebble.red"), ExampleImage("lookout.red"),
                                     ExampleImage("sweeper.red"), ExampleImage("imp.red")};
    std::vector<const WarriorImage*> warriors{&images[0], &images[1], &images[2], &images[3]};
    MatchSettings settings = [] {
        MatchSettings s;
        s.rounds = 30;
        s.seed = 77;
        return s;
    }();
};

bool operator==(const PairTally& x, const PairTally& y) {
    return x.wins1 == y.wins1 && x.wins2 == y.wins2 && x.ties == y.ties;
}

TEST_F(MatchTest, PairTallyIsTheSameAloneAmongOthersAndOnAnyThreads) {
    const std::vector<MatchPair> pairs = {{0, 1}, {0, 2}, {1, 2}, {3, 0}, {1, 1}};
    std::vector<PairTally> alone;
    settings.threads = 1;
    for (const MatchPair& pair : pairs) {
        std::vector<PairTally> one;
        ASSERT_EQ(sim::RunMatches(settings, warriors, {pair}, one), MatchEnd::Done);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].wins1 + one[0].wins2 + one[0].ties, 30) << pair.a << " " << pair.b;
        alone.push_back(one[0]);
    }
    EXPECT_FALSE(alone[0] == alone[1]) << "pairs that fight alike show no mix-up";
    for (int threads : {1, 3, 7, 64}) {
        settings.threads = threads;
        std::vector<PairTally> all;
        ASSERT_EQ(sim::RunMatches(settings, warriors, pairs, all), MatchEnd::Done);
        ASSERT_EQ(all.size(), pairs.size());
        for (size_t p = 0; p < pairs.size(); ++p)
            EXPECT_TRUE(all[p] == alone[p]) << "pair " << p << ", " << threads << " threads";
    }
}

TEST_F(MatchTest, TickSeesProgressAndCanStopTheRun) {
    settings.rounds = 5000;
    settings.threads = 2;
    settings.cycleBudget = 1000000;  // imps never die: every battle runs its whole budget
    int64_t lastTotal = 0;
    std::vector<PairTally> tallies;
    const MatchEnd end = sim::RunMatches(settings, warriors, {{3, 3}, {3, 3}}, tallies,
                                         [&](int64_t done, int64_t total) {
                                             EXPECT_LE(done, total);
                                             lastTotal = total;
                                             return false;
                                         });
    EXPECT_EQ(end, MatchEnd::Stopped);
    EXPECT_EQ(lastTotal, 10000);
    EXPECT_LT(tallies[0].ties + tallies[1].ties, 10000);
}

// A battle of the largest budget is stopped inside it (at the end of a stretch), on the calling
// thread and on battle threads, and counts for nothing; without that this would run for seconds.
TEST_F(MatchTest, TickStopsTheRunInsideOneLongBattle) {
    settings.cycleBudget = INT32_MAX;  // imps: the whole budget
    for (const int threads : {1, 2}) {
        settings.rounds = threads;
        settings.threads = threads;
        int ticks = 0;
        std::vector<PairTally> tallies;
        const MatchEnd end =
            sim::RunMatches(settings, warriors, {{3, 3}}, tallies, [&](int64_t done, int64_t) {
                EXPECT_EQ(done, 0);
                ++ticks;
                return false;
            });
        EXPECT_EQ(end, MatchEnd::Stopped) << threads << " threads";
        EXPECT_EQ(ticks, 1) << threads << " threads";
        EXPECT_EQ(tallies[0].ties + tallies[0].wins1 + tallies[0].wins2, 0)
            << threads << " threads";
    }
}

// A clock that moves on by a set step each time it is read.
int64_t clockNow_us = 0;
int64_t clockStep_us = 0;
int64_t SteppingClockNow() {
    return clockNow_us += clockStep_us;
}
const sim::MatchClock steppingClock = {SteppingClockNow};

// A run on the calling thread ticks after a battle once 50 ms have passed by its clock since the
// run began or since the last tick; the clock is read at the start and after each battle.
TEST_F(MatchTest, CallingThreadTicksByItsClock) {
    settings.threads = 1;
    settings.rounds = 12;
    settings.cycleBudget = 100;  // imps: short battles, each one stretch
    struct Case {
        int64_t step_us;
        std::vector<int64_t> ticksAt;  // battles done at each tick
    };
    const Case cases[] = {
        {0, {}},
        {20000, {3, 6, 9, 12}},
        {25000, {2, 4, 6, 8, 10, 12}},
        {50000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        clockNow_us = 0;
        clockStep_us = c.step_us;
        std::vector<int64_t> ticksAt;
        std::vector<PairTally> tallies;
        const auto tick = [&](int64_t done, int64_t total) {
            EXPECT_EQ(total, 12);
            ticksAt.push_back(done);
            return true;
        };
        ASSERT_EQ(sim::RunMatches(settings, warriors, {{3, 3}}, tallies, tick, nullptr, nullptr,
                                  &steppingClock),
                  MatchEnd::Done);
        EXPECT_EQ(ticksAt, c.ticksAt) << "a step of " << c.step_us << " us";
    }
}

// A warrior that watches the cell 5 before it and runs into a cell of no instruction once
// anything with a B-field lands there, as an imp coming up does: whether it faults, and when,
// depends on the placement.
WarriorImage Tripwire() {
    using redcode::PackCode;
    WarriorImage image;
    image.lines = {{PackCode(redcode::JMN, redcode::Direct, redcode::Direct), 2, -5},
                   {PackCode(redcode::JMP, redcode::Direct, redcode::Direct), -1, 0},
                   {11 * 16, 0, 0},
                   {redcode::ClosingMark, 1, 0}};
    return image;
}

TEST_F(MatchTest, FaultIsTheFirstInTheRunsOrderOnAnyThreads) {
    images.push_back(Tripwire());
    warriors = {&images[0], &images[1], &images[2], &images[3], &images[4]};
    settings.coreSize = 200;
    settings.cycleBudget = 30;
    settings.rounds = 50;
    // The imps' pair never faults; in the next pairs the tripwire is warrior 1, then warrior 2.
    const std::vector<MatchPair> pairs = {{3, 3}, {4, 3}, {3, 4}};
    settings.threads = 1;
    std::vector<PairTally> tallies;
    sim::MatchFault first;
    ASSERT_EQ(sim::RunMatches(settings, warriors, pairs, tallies, {}, nullptr, &first),
              MatchEnd::Fault);
    EXPECT_EQ(first.pair, 1u);
    EXPECT_EQ(first.fault.warrior, 0);
    EXPECT_EQ(first.fault.code, 11 * 16);
    ASSERT_GT(first.battle, 0) << "a seed whose first battle faults shows no order";
    // The battles before it in the same pair do not fault.
    std::vector<MatchPair> before = {pairs[1]};
    MatchSettings shorter = settings;
    shorter.rounds = first.battle;
    ASSERT_EQ(sim::RunMatches(shorter, warriors, before, tallies), MatchEnd::Done);

    for (int threads : {2, 5, 16}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        settings.threads = threads;
        sim::MatchFault fault;
        ASSERT_EQ(sim::RunMatches(settings, warriors, pairs, tallies, {}, nullptr, &fault),
                  MatchEnd::Fault);
        EXPECT_EQ(fault.pair, first.pair);
        EXPECT_EQ(fault.battle, first.battle);
        EXPECT_EQ(fault.fault.warrior, first.fault.warrior);
        EXPECT_EQ(fault.fault.address, first.fault.address);
    }
    // From warrior 2's side.
    settings.threads = 4;
    sim::MatchFault second;
    ASSERT_EQ(sim::RunMatches(settings, warriors, {pairs[2]}, tallies, {}, nullptr, &second),
              MatchEnd::Fault);
    EXPECT_EQ(second.fault.warrior, 1);
}

// In a core of 3 cells with A at 0 and B at 1, each warrior's one instruction copies the empty
// cell 2 onto the other's: whoever moves first wins, so the tally counts the battles each side
// moved first in, on any threads.
TEST_F(MatchTest, AlternatingGivesBTheFirstMoveInTheOddBattles) {
    using redcode::PackCode;
    const auto one = [](int16_t a, int16_t b) {
        WarriorImage image;
        image.lines = {{PackCode(redcode::MOV, redcode::Direct, redcode::Direct), a, b},
                       {redcode::ClosingMark, 1, 0}};
        return image;
    };
    const WarriorImage a = one(2, 1), b = one(1, 2);
    settings.coreSize = 3;
    settings.fixedPosition = 1;
    settings.rounds = 7;
    for (int threads : {1, 3, 7}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        settings.threads = threads;
        std::vector<PairTally> tallies;
        settings.alternate = false;
        ASSERT_EQ(sim::RunMatches(settings, {&a, &b}, {{0, 1}}, tallies), MatchEnd::Done);
        EXPECT_TRUE(tallies[0] == (PairTally{7, 0, 0}));
        settings.alternate = true;
        ASSERT_EQ(sim::RunMatches(settings, {&a, &b}, {{0, 1}}, tallies), MatchEnd::Done);
        EXPECT_TRUE(tallies[0] == (PairTally{4, 3, 0}));
    }
}

TEST_F(MatchTest, UnusableArgumentsSayWhy) {
    struct Case {
        MatchSettings settings;
        std::vector<const WarriorImage*> warriors;
        std::vector<MatchPair> pairs;
        const char* reason;
    };
    MatchSettings badCore = settings;
    badCore.coreSize = 0;
    MatchSettings negative = settings;
    negative.rounds = -1;
    MatchSettings huge = settings;
    huge.rounds = INT64_MAX / 2;
    const Case cases[] = {
        {badCore, warriors, {{0, 1}}, "core size 0"},
        {negative, warriors, {{0, 1}}, "negative"},
        {settings, warriors, {{0, 4}}, "beyond the 4"},
        {settings, {&images[0], nullptr}, {{0, 1}}, "without an image"},
        {huge, warriors, {{0, 1}, {0, 2}, {0, 3}}, "too many battles"},
    };
    for (const Case& c : cases) {
        std::vector<PairTally> tallies;
        std::string error;
        EXPECT_EQ(sim::RunMatches(c.settings, c.warriors, c.pairs, tallies, {}, &error),
                  MatchEnd::BadArguments);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(tallies.size(), c.pairs.size());
    }
    // No battles at all is a run that is done at once.
    MatchSettings none = settings;
    none.rounds = 0;
    std::vector<PairTally> tallies;
    EXPECT_EQ(sim::RunMatches(none, warriors, {{0, 1}}, tallies), MatchEnd::Done);
    EXPECT_TRUE(tallies[0] == PairTally{});
}

}  // namespace
