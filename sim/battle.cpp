#include "sim/battle.h"

#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "sim/core.h"
#include "sim/execute.h"
#include "sim/settings.h"
#include "sim/stepping.h"
#include "tui/keys.h"

namespace sim {

int32_t cyclesLeft = 0;
int16_t battlesLeft = 0;
BattleTally battleTally = {0, 0, 0};
void (*everyThousandCycles)() = nullptr;
int64_t cyclesExecuted = 0;

namespace {

constexpr int32_t CountersEvery = 1000;

bool BothAlive() {
    return taskQueues[0].count > 0 && taskQueues[1].count > 0;
}

void Beep(int16_t frequency_hz, int16_t duration_ms) {
    platform::Sound(frequency_hz);
    platform::Delay(duration_ms);
    platform::NoSound();
}

// The display-off automatic run, the program's hot path: the cycles run in stretches that end
// where cyclesLeft reaches the next multiple of 1000, so the counter hook costs nothing per cycle.
void RunAutomaticallyDisplayOff() {
    const int16_t coreSize = static_cast<int16_t>(settings.coreSize);
    const int16_t taskLimit = static_cast<int16_t>(TaskLimit());
    int32_t left = cyclesLeft;
    while (left > 0) {
        const int32_t stop = (left - 1) / CountersEvery * CountersEvery;
        left -= RunCycles(left - stop, taskLimit, coreSize);
        cyclesExecuted += cyclesLeft - left;
        cyclesLeft = left;
        if (left != stop) return;
        if (everyThousandCycles != nullptr) everyThousandCycles();
    }
}

void RunAutomaticallyDisplayOn() {
    while (!BattleOver() && !platform::KeyWaiting())
        RunCycle();
}

}  // namespace

int TaskLimit() {
    if (settings.maxTasks > MaxTaskEntries) return MaxTaskEntries;
    return settings.maxTasks < 0 ? 0 : settings.maxTasks;
}

bool BattleOver() {
    return !BothAlive() || cyclesLeft <= 0;
}

void RunCycle() {
    --cyclesLeft;
    ++cyclesExecuted;
    const int16_t coreSize = static_cast<int16_t>(settings.coreSize);
    const int16_t taskLimit = static_cast<int16_t>(TaskLimit());
    if (settings.displayOn) {
        ExecuteCycle<Trace::Display>(taskLimit, coreSize);
        DrawCycleStatus();
    } else {
        ExecuteCycle<Trace::Off>(taskLimit, coreSize);
        if (cyclesLeft % CountersEvery == 0 && everyThousandCycles != nullptr) {
            everyThousandCycles();
        }
    }
}

void ScoreBattle() {
    if (!BattleOver() || cyclesLeft == ScoredMark) return;
    cyclesLeft = ScoredMark;
    if (battlesLeft == 0 && settings.beepAtEnd == 1) Beep(300, 100);
    const bool alive1 = taskQueues[0].count > 0;
    const bool alive2 = taskQueues[1].count > 0;
    if (alive1 && alive2) {
        ++battleTally.ties;
    } else {
        if (alive1) ++battleTally.wins1;
        if (alive2) ++battleTally.wins2;
    }
    if (settings.displayOn) DrawBattleEnd();
}

void RunBattle() {
    breakpoint = -1;
    // A negative budget is over at once like 0; starting from it as it stands would let a budget
    // of exactly ScoredMark pass for a battle already scored, and it would never count.
    cyclesLeft = settings.cycleBudget < 0 ? 0 : settings.cycleBudget;
    if (battlesLeft > 0) {
        if (settings.displayOn) {
            RunAutomaticallyDisplayOn();
        } else {
            RunAutomaticallyDisplayOff();
        }
        --battlesLeft;
        ScoreBattle();
        if (platform::KeyWaiting()) {
            tui::GetKey();
            battlesLeft = 0;
        }
    } else {
        SteppingMode();  // the stepping mode's own file provides it
    }
}

}  // namespace sim
