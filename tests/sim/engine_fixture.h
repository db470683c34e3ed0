#pragma once
// Small core images for the engine's tests: a cleared core, cells by address, the task ring read
// back in execution order.
#include <cstdint>
#include <vector>

#include "asm/redcode.h"
#include "sim/core.h"
#include "sim/settings.h"

namespace simtest {

using redcode::PackCode;

// Both queues reset with their one task at the given addresses, the core cleared.
inline void ResetEngine(int coreSize, int16_t address1 = 0, int16_t address2 = 0) {
    sim::settings = sim::Settings{};
    sim::settings.coreSize = coreSize;
    sim::settings.displayOn = false;
    sim::ClearCore();
    sim::ResetQueue(sim::taskQueues[0]);
    sim::ResetQueue(sim::taskQueues[1]);
    sim::taskQueues[0].entries[1].address = address1;
    sim::taskQueues[1].entries[1].address = address2;
}

inline void Put(int address, uint8_t code, int16_t a, int16_t b) {
    sim::core[address].code = code;
    sim::core[address].a = a;
    sim::core[address].b = b;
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

}  // namespace simtest
