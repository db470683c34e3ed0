// The warriors of the pairs benchmark (bench/warriors) run as many tasks as it says: each, at 0
// in a core of 8000 with the task limit at 800, against a lone JMP 0 at 4000 that it never
// touches, holds hundreds of tasks at every thousandth cycle from the 5000th (the first few
// thousand cycles start them) to the end of the battle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "asm/redcode.h"
#include "sim/assemble_image.h"
#include "sim/battle.h"
#include "sim/execute.h"
#include "sim/loader.h"

namespace {

sim::WarriorImage Assemble(const std::string& name) {
    const std::string source = KORVEX_SOURCE_DIR "/bench/warriors/" + name + ".red";
    sim::WarriorBuild build = sim::LoadWarrior(source);
    EXPECT_TRUE(build.ok) << source << ": " << build.assembly.failure.reason << build.error;
    return build.image;
}

// JMP 0, started at its only instruction.
sim::WarriorImage Loop() {
    sim::WarriorImage image;
    image.lines.push_back(
        {redcode::PackCode(redcode::JMP, redcode::Direct, redcode::Direct), 0, 0});
    image.lines.push_back({redcode::ClosingMark, 1, 1});
    return image;
}

// Warrior 1's task count at every thousandth cycle of the battle, as long as it lasts.
std::vector<int> TaskCounts(const std::string& name) {
    const auto battle = std::make_unique<sim::Battle>();
    sim::ConfigureBattle(*battle, sim::DefaultParameters, 0, 4000);
    sim::PrepareBattle(*battle, Assemble(name), Loop());
    sim::StartBattle(*battle);
    std::vector<int> counts;
    sim::RunDisplayOff(
        *battle, [] { return false; }, [&] { counts.push_back(battle->queues[0].count); });
    return counts;
}

// The thousands of cycles a warrior may take to start its tasks.
constexpr size_t StartingThousands = 4;

void ExpectManyTasks(const std::string& name, int least) {
    const std::vector<int> counts = TaskCounts(name);
    ASSERT_EQ(counts.size(), 80u) << name << " or its target died before the end";
    for (size_t i = StartingThousands; i < counts.size(); ++i) {
        EXPECT_GE(counts[i], least) << name << " at cycle " << (i + 1) * 1000;
        EXPECT_LE(counts[i], 800) << name << " at cycle " << (i + 1) * 1000;
    }
}

TEST(BenchWarriors, ReplicatorKeepsHundredsOfTasks) {
    ExpectManyTasks("spore", 400);
}

TEST(BenchWarriors, SplitBomberFillsItsQueue) {
    ExpectManyTasks("hail", 800);
}

TEST(BenchWarriors, ImpSpiralKeepsAllItsImps) {
    // 256 tasks at each of three points, and none ever dies.
    const std::vector<int> counts = TaskCounts("spiral");
    ASSERT_EQ(counts.size(), 80u);
    for (size_t i = StartingThousands; i < counts.size(); ++i)
        EXPECT_EQ(counts[i], 768) << "at cycle " << (i + 1) * 1000;
}

}  // namespace
