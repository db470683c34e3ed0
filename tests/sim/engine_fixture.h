#pragma once
// Small core images for the engine's tests: one battle value, a cleared core, cells by address, the
// task ring read back in execution order, and the engine's steps and cycles with the core size and
// task limit given as before each call.
#include <cstdint>
#include <vector>

#include "asm/redcode.h"
#include "platform/keyboard.h"
#include "sim/battle.h"
#include "sim/core.h"
#include "sim/execute.h"

namespace simtest {

using redcode::PackCode;

// The battle the tests set up and run; its core and queues by their old names.
inline sim::Battle battle;
inline sim::CoreCell (&core)[sim::CoreCapacity] = battle.core;
inline sim::TaskQueue (&taskQueues)[2] = battle.queues;

// The default battle in a core of `coreSize`, both queues reset with their one task at the given
// addresses, the core cleared, no fault; warrior `firstMover` steps first in every cycle.
inline void ResetEngine(int coreSize, int16_t address1 = 0, int16_t address2 = 0,
                        int firstMover = 0) {
    sim::ConfigureBattle(battle, {.coreSize = coreSize}, -1, -1, firstMover);
    sim::ClearCore(core);
    sim::ResetQueue(taskQueues[0]);
    sim::ResetQueue(taskQueues[1]);
    battle.fault = sim::BattleFault{};
    taskQueues[0].entries[1].address = address1;
    taskQueues[1].entries[1].address = address2;
}

inline void Put(int address, uint8_t code, int16_t a, int16_t b) {
    core[address].code = code;
    core[address].a = a;
    core[address].b = b;
}

// Task addresses from the current task on, following `next`.
inline std::vector<int> Ring(const sim::TaskQueue& queue) {
    std::vector<int> addresses;
    int entry = queue.current;
    for (int i = 0; i < queue.count; ++i) {
        addresses.push_back(queue.entries[entry].address);
        entry = queue.entries[entry].next;
    }
    return addresses;
}

inline bool SameFields(const sim::CoreCell& x, const sim::CoreCell& y) {
    return x.code == y.code && x.a == y.a && x.b == y.b;
}

inline void Limits(int taskLimit, int coreSize) {
    battle.taskLimit = taskLimit;
    battle.coreSize = coreSize;
}

// One step of warrior w, one cycle, and the untraced run that stops for a waiting key.
template <class Tracer>
inline void Step(int w, int taskLimit, int coreSize) {
    Limits(taskLimit, coreSize);
    Tracer tracer;
    sim::ExecuteStep(battle, w, tracer);
}
inline void Cycle(int taskLimit, int coreSize) {
    Limits(taskLimit, coreSize);
    sim::NoTrace none;
    sim::ExecuteCycle(battle, none);
}
inline int32_t RunCycles(int32_t cycles, int taskLimit, int coreSize) {
    Limits(taskLimit, coreSize);
    return sim::RunCycles(battle, cycles, [] { return platform::KeyWaiting(); });
}

}  // namespace simtest
