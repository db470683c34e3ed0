#pragma once
// The battle driver: runs one prepared battle to its end, decides its outcome and keeps the tally
// of a series.
#include <cstdint>

namespace sim {

// Cycles the running battle may still execute; ScoredMark once the battle has been scored.
extern int32_t cyclesLeft;
constexpr int32_t ScoredMark = -10;

// Battles of the current series still to run, the running one included; 0 or less: no series.
extern int16_t battlesLeft;

// Counts modulo 256, as the tally line always has.
struct BattleTally {
    uint8_t wins1;
    uint8_t wins2;
    uint8_t ties;  // battles that ran out of cycles
};
extern BattleTally battleTally;

// Called with the display off whenever cyclesLeft has come down to a multiple of 1000, the only
// cycles at which the counter line changes; nullptr: nothing to show (headless runs).
extern void (*everyThousandCycles)();

// Cycles executed by this process so far, for throughput figures.
extern int64_t cyclesExecuted;

// A warrior has no task left, or the cycle budget is spent.
bool BattleOver();

// One cycle: the budget goes down by one, both warriors step, the indicators follow.
void RunCycle();

// Scores the battle once it is over, exactly once; safe to call any number of times.
void ScoreBattle();

// Runs the battle that PrepareBattle has just set up: in a series automatically until it is over
// or a key is pressed (the key ends the series), otherwise in the stepping mode.
void RunBattle();

// maxTasks as the engine uses it: at most the queue's capacity, and no task added below 1.
int TaskLimit();

}  // namespace sim
