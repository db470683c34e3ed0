/*
 * Fights the example warriors against each other and checks that a battle's result rests on its
 * own Battle value and seed, not on a second battle in another thread nor on how its cycles are
 * cut into stretches. ExampleImages supplies the images, Tournament prepares, starts, runs and
 * scores every pairing in that order, and the tests compare the lists of results. The last test
 * follows scoring and counting on a small warrior given as text.
 */
#include "sim/battle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "sim/assemble_image.h"
#include "sim/execute.h"
#include "sim/loader.h"

namespace {

// The example warriors assembled in memory.
std::vector<sim::WarriorImage> ExampleImages() {
    std::vector<std::string> sources;
    for (const auto& entry : std::filesystem::directory_iterator(KORVEX_SOURCE_DIR "/examples"))
        if (entry.path().extension() == ".red") sources.push_back(entry.path().string());
    // A directory is listed in no specified order. Sorting fixes the order of the pairs, and with
    // it which of the seed's random places each pair gets.
    std::sort(sources.begin(), sources.end());
    std::vector<sim::WarriorImage> images;
    for (const std::string& source : sources) {
        sim::WarriorBuild build = sim::LoadWarrior(source);
        EXPECT_TRUE(build.ok) << source << ": " << build.assembly.failure.reason << build.error;
        images.push_back(std::move(build.image));
    }
    return images;
}

// The cycles left and task counts are compared along with the outcome, so two runs that reach the
// same winner by different courses can still be told apart.
struct Fought {
    sim::Outcome outcome;
    int32_t cyclesLeft;  // before scoring
    int16_t tasks[2];
    bool operator==(const Fought&) const = default;
};

// Every ordered pair of the images at random places from `seed`, on `battle`; `inOneStretch`:
// as a battle without a screen runs, else in the stretches of 1000 cycles the counters need.
std::vector<Fought> Tournament(sim::Battle& battle, const std::vector<sim::WarriorImage>& images,
                               uint64_t seed, bool inOneStretch = false) {
    sim::ConfigureBattle(battle, {.cycleBudget = 20000}, -1, -1);
    // Seeded once for the whole tournament, so a battle's places depend on the draws of the
    // battles before it. Two lists are comparable only for the same images in the same order.
    platform::SetRandomSeed(battle.random, seed);
    std::vector<Fought> results;
    for (const sim::WarriorImage& a : images) {
        for (const sim::WarriorImage& b : images) {
            sim::PrepareBattle(battle, a, b);
            sim::StartBattle(battle);
            if (inOneStretch) {
                sim::RunToTheEnd(battle, [] { return false; });
            } else {
                sim::RunDisplayOff(
                    battle, [] { return false; }, [] {});
            }
            // Has to be read before scoring, because ScoreBattle puts ScoredMark into cyclesLeft.
            const int32_t left = battle.cyclesLeft;
            results.push_back({sim::ScoreBattle(battle), left,
                               {battle.queues[0].count, battle.queues[1].count}});
        }
    }
    return results;
}

TEST(BattleValue, BattlesOnTwoThreadsMatchTheSameBattlesOneAfterTheOther) {
    const std::vector<sim::WarriorImage> images = ExampleImages();
    ASSERT_GE(images.size(), 4u);
    auto first = std::make_unique<sim::Battle>();
    // One battle value fights both seeds in turn and then the first again on a thread, so anything
    // left over from an earlier tournament would show as a difference.
    const std::vector<Fought> alone1 = Tournament(*first, images, 11);
    const std::vector<Fought> alone2 = Tournament(*first, images, 12);

    std::vector<Fought> side1, side2;
    auto second = std::make_unique<sim::Battle>();
    std::thread one([&] { side1 = Tournament(*first, images, 11); });
    std::thread two([&] { side2 = Tournament(*second, images, 12); });
    // The threads share only the images, which they read; each has its own battle and result list.
    // The lists may be read only after both joins.
    one.join();
    two.join();
    EXPECT_TRUE(side1 == alone1);
    EXPECT_TRUE(side2 == alone2);
    // The pairs really fight: not every battle ends the same way.
    int decided = 0;
    for (const Fought& f : alone1)
        decided += f.outcome == sim::Outcome::Warrior1 || f.outcome == sim::Outcome::Warrior2;
    EXPECT_GT(decided, 0);
    EXPECT_LT(decided, static_cast<int>(alone1.size()));
}

TEST(BattleValue, OneStretchEndsEveryBattleAsTheStretchesOfTheCountersDo) {
    const std::vector<sim::WarriorImage> images = ExampleImages();
    auto battle = std::make_unique<sim::Battle>();
    for (uint64_t seed : {3, 4}) {
        const std::vector<Fought> stretches = Tournament(*battle, images, seed);
        const int64_t executed = battle->cyclesExecuted;
        const std::vector<Fought> one = Tournament(*battle, images, seed, true);
        EXPECT_TRUE(one == stretches) << seed;
        EXPECT_EQ(battle->cyclesExecuted, 2 * executed);
        // The counter runs on from one tournament to the next, which is why it stood at twice the
        // first total above. Without this reset the next seed's check would start from a total
        // that is not its own.
        battle->cyclesExecuted = 0;
    }
}

TEST(BattleValue, OutcomeIsScoredOnceAndCountedInFull) {
    sim::Battle battle;
    sim::ConfigureBattle(battle, {.coreSize = 100, .cycleBudget = 10}, 0, 50);
    sim::WarriorImage imp;
    std::string error;
    ASSERT_TRUE(sim::ReadWarriorText("16 0 1\r\n255 1 1\r\n", "imp.rec", imp, error)) << error;
    // In 10 cycles each copy moves at most 10 cells on from 0 and from 50, so in a core of 100
    // they never meet and the budget ends the battle as a tie.
    sim::PrepareBattle(battle, imp, imp);
    sim::StartBattle(battle);
    EXPECT_EQ(sim::ScoreBattle(battle), sim::Outcome::NotScored);  // not over yet
    sim::RunDisplayOff(
        battle, [] { return false; }, [] {});
    EXPECT_EQ(sim::ScoreBattle(battle), sim::Outcome::Tie);
    EXPECT_EQ(sim::ScoreBattle(battle), sim::Outcome::NotScored);
    EXPECT_EQ(battle.cyclesLeft, sim::ScoredMark);

    // Past 255 and 65535 the counts go on.
    sim::BattleTally tally = {255, 65535, 4000000000u};
    // Five outcomes go in and three counts move, each by one: this tally has no place for
    // NoSurvivor, and NotScored is no result at all.
    sim::CountOutcome(tally, sim::Outcome::Warrior1);
    sim::CountOutcome(tally, sim::Outcome::NoSurvivor);
    sim::CountOutcome(tally, sim::Outcome::Warrior2);
    sim::CountOutcome(tally, sim::Outcome::Tie);
    sim::CountOutcome(tally, sim::Outcome::NotScored);
    EXPECT_EQ(tally.wins1, 256u);
    EXPECT_EQ(tally.wins2, 65536u);
    EXPECT_EQ(tally.ties, 4000000001u);
    // A tally with a count of the battles nobody won (the match runner's) counts NoSurvivor there.
    struct {
        int64_t wins1 = 0, wins2 = 0, ties = 0, nobody = 0;
    } counts;
    for (sim::Outcome outcome : {sim::Outcome::NoSurvivor, sim::Outcome::Tie,
                                 sim::Outcome::NoSurvivor, sim::Outcome::NotScored})
        sim::CountOutcome(counts, outcome);
    EXPECT_EQ(counts.nobody, 2);
    EXPECT_EQ(counts.wins1 + counts.wins2 + counts.ties, 1);
}

}  // namespace
