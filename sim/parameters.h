#pragma once
// The numbers that shape a battle, as the interactive settings, the match runner, the command line
// and the Python module take them: one record with its defaults, and the limits of its fields.
#include <cstdint>

#include "sim/core.h"

namespace sim {

// The core sizes and task limits a battle can hold: its core and its queues are this large.
constexpr int32_t CoreSizeMin = 1;
constexpr int32_t CoreSizeMax = CoreCapacity;
constexpr int32_t TaskLimitMax = MaxTaskEntries;

struct BattleParameters {
    int32_t coreSize = 8000;      // CoreSizeMin .. CoreSizeMax
    int32_t cycleBudget = 80000;  // cycles of one battle; 0 or less: every battle a tie
    int32_t maxTasks = 800;       // tasks per warrior; TaskLimit clamps it for the engine
};

// The defaults, wherever a number of a battle is not given.
inline constexpr BattleParameters DefaultParameters{};

}  // namespace sim
