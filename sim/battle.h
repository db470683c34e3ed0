#pragma once
// A battle as a value: its core, both task queues, its parameters, its random generator and where
// it stands. The engine's functions work on the battle they are given, so that battles can run
// side by side on threads; nothing here knows of a screen or a keyboard.
#include <cstdint>

#include "platform/random.h"
#include "sim/core.h"
#include "sim/parameters.h"

namespace sim {

// Cycles the running battle may still execute; ScoredMark once the battle has been scored.
constexpr int32_t ScoredMark = -10;

// What the last step of one warrior touched, for the display's core map; -1: nothing.
struct AccessMarks {
    int16_t decrementA;  // cell whose B-field the A operand's predecrement lowered
    int16_t decrementB;  // cell whose B-field the B operand's predecrement lowered
    int16_t written;     // cell written by MOV, ADD, SUB or DJN
    int16_t readA;       // A target read by CMP or SLT
    int16_t readB;       // B target read by JMZ, JMN, CMP or SLT
    uint16_t taskDied;   // 1 when the step executed DAT
};
constexpr AccessMarks NoMarks = {-1, -1, -1, -1, -1, 0};

// A task that reached a cell whose opcode number is above 10, which is no instruction: the battle
// ends with that cycle, unscored, and the front end reports it (only an assembled file that the
// assembler did not write holds such a cell).
struct BattleFault {
    int8_t warrior = -1;  // 0 or 1; -1: no fault
    uint8_t code = 0;     // the cell's instruction byte
    int16_t address = 0;  // the cell
};
// What every front end says of a fault, each in its own way around it.
inline constexpr const char* UnknownCommandText = "Unknown command this is probably a bug";

// Warrior indexes are 0 (warrior 1) and 1 (warrior 2) everywhere in the engine. Aligned to a
// cache line, so that battles on different threads never share one.
struct alignas(64) Battle {
    CoreCell core[CoreCapacity];
    TaskQueue queues[2];

    // Parameters, set by ConfigureBattle. The cycle budget is the cycles of one battle, 0 or less
    // meaning over at once.
    int32_t coreSize = DefaultParameters.coreSize;   // 1 .. CoreCapacity
    int32_t taskLimit = DefaultParameters.maxTasks;  // 0 .. MaxTaskEntries, as the queues use it
    int32_t cycleBudget = DefaultParameters.cycleBudget;
    int16_t loadAddress[2] = {-1, -1};  // negative: random; reduced below coreSize by placing

    platform::RandomGenerator random;  // the random placements

    int16_t position[2] = {0, 0};  // where PrepareBattle put each warrior
    int32_t cyclesLeft = 0;        // ScoredMark once scored
    AccessMarks marks = NoMarks;   // of the last step, kept only by the tracing engine
    BattleFault fault;             // the first step that met an unknown opcode; ClearBattle clears
    int64_t cyclesExecuted = 0;    // by this battle value so far, for throughput figures
    // The warrior whose step opens every cycle, 0 or 1; the other steps second. The placement
    // does not depend on it: warrior 0 is placed first whoever moves first. Last, so that the
    // fields the hot loop reads keep their places.
    int8_t firstMover = 0;
};

// maxTasks as the engine uses it: at most the queue's capacity, and no task added below 1.
int TaskLimit(int32_t maxTasks);

// The numbers of a battle; maxTasks is clamped as TaskLimit does. firstMover: 0 or 1, who steps
// first in every cycle.
void ConfigureBattle(Battle& battle, const BattleParameters& parameters, int16_t loadAddress1,
                     int16_t loadAddress2, int firstMover = 0);

// The prepared battle's cycle budget starts to run. A negative budget is over at once like 0.
void StartBattle(Battle& battle);

// A task met an unknown opcode: the battle is over, and never scored.
inline bool Faulted(const Battle& battle) {
    return battle.fault.warrior >= 0;
}

// A warrior has no task left, the cycle budget is spent, or a task met an unknown opcode.
bool BattleOver(const Battle& battle);

// How a battle ended, as ScoreBattle reports it.
enum class Outcome : uint8_t {
    NotScored,   // still running, or scored already
    Warrior1,    // only warrior 1 has tasks left
    Warrior2,    // only warrior 2 has tasks left
    Tie,         // both still have tasks: the cycles ran out
    NoSurvivor,  // both lost their last task in the same cycle: nobody's battle
};

// Scores the battle once it is over, exactly once: later calls give NotScored, as does a battle
// that ended on a fault (its result is the fault).
Outcome ScoreBattle(Battle& battle);

// The counts of the battles fought since the tally was last cleared.
struct BattleTally {
    uint32_t wins1;
    uint32_t wins2;
    uint32_t ties;  // battles that ran out of cycles
};

// Adds a scored battle to a tally with wins1, wins2 and ties of any width (the series' own, or a
// headless run's 64-bit counts); NoSurvivor into its `nobody` where it has one (the match
// runner's), else nowhere, as NotScored.
template <class Tally>
void CountOutcome(Tally& tally, Outcome outcome) {
    switch (outcome) {
        case Outcome::Warrior1:
            ++tally.wins1;
            break;
        case Outcome::Warrior2:
            ++tally.wins2;
            break;
        case Outcome::Tie:
            ++tally.ties;
            break;
        case Outcome::NoSurvivor:
            if constexpr (requires { tally.nobody; }) ++tally.nobody;
            break;
        case Outcome::NotScored:
            break;
    }
}

}  // namespace sim
