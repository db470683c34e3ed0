#include "sim/battle.h"

namespace sim {

int TaskLimit(int32_t maxTasks) {
    if (maxTasks > MaxTaskEntries) return MaxTaskEntries;
    return maxTasks < 0 ? 0 : maxTasks;
}

void ConfigureBattle(Battle& battle, const BattleParameters& parameters, int16_t loadAddress1,
                     int16_t loadAddress2, int firstMover) {
    battle.coreSize = parameters.coreSize;
    battle.taskLimit = TaskLimit(parameters.maxTasks);
    battle.cycleBudget = parameters.cycleBudget;
    battle.loadAddress[0] = loadAddress1;
    battle.loadAddress[1] = loadAddress2;
    battle.firstMover = static_cast<int8_t>(firstMover == 0 ? 0 : 1);
}

void StartBattle(Battle& battle) {
    // Starting from a negative budget as it stands would let a budget of exactly ScoredMark pass
    // for a battle already scored, and it would never count.
    battle.cyclesLeft = battle.cycleBudget < 0 ? 0 : battle.cycleBudget;
}

bool BattleOver(const Battle& battle) {
    return battle.queues[0].count <= 0 || battle.queues[1].count <= 0 || battle.cyclesLeft <= 0 ||
           Faulted(battle);
}

Outcome ScoreBattle(Battle& battle) {
    if (!BattleOver(battle) || battle.cyclesLeft == ScoredMark || Faulted(battle))
        return Outcome::NotScored;
    battle.cyclesLeft = ScoredMark;
    const bool alive1 = battle.queues[0].count > 0;
    const bool alive2 = battle.queues[1].count > 0;
    if (alive1 && alive2) return Outcome::Tie;
    if (alive1) return Outcome::Warrior1;
    if (alive2) return Outcome::Warrior2;
    return Outcome::NoSurvivor;
}

}  // namespace sim
