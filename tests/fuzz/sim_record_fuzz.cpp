// Arbitrary bytes as an assembled warrior file, loaded into a core whose size and position come
// from the first bytes; then a few hundred cycles of the battle. Every field and task address must
// stay inside the core, and a fault must name a cell of no instruction.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/battle.h"
#include "sim/core.h"
#include "sim/execute.h"
#include "sim/loader.h"

namespace {

sim::Battle battle;

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckInvariant(int coreSize) {
    for (int i = 0; i < coreSize; ++i) {
        Check(battle.core[i].a >= 0 && battle.core[i].a < coreSize);
        Check(battle.core[i].b >= 0 && battle.core[i].b < coreSize);
    }
    for (const sim::TaskQueue& queue : battle.queues) {
        Check(queue.count >= 0 && queue.count <= sim::MaxTaskEntries);
        int entry = queue.current;
        for (int i = 0; i < queue.count; ++i) {
            Check(entry >= 1 && entry <= sim::MaxTaskEntries);
            Check(queue.entries[entry].address >= 0 && queue.entries[entry].address < coreSize);
            entry = queue.entries[entry].next;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const int coreSize = 1 + (data[0] | data[1] << 8) % sim::CoreSizeMax;
    const int position = (data[2] | data[3] << 8) % coreSize;
    const int taskLimit = data[4] % 64;
    const std::string text(reinterpret_cast<const char*>(data + 5), size - 5);

    sim::ConfigureBattle(battle, {.coreSize = coreSize, .cycleBudget = 300, .maxTasks = taskLimit},
                         static_cast<int16_t>(position), static_cast<int16_t>(coreSize / 2));
    sim::ClearBattle(battle);
    battle.queues[1].entries[1].address = static_cast<int16_t>(coreSize / 2);
    sim::WarriorImage image;
    std::string error;
    if (!sim::ReadWarriorText(text, "fuzz.rec", image, error)) {
        Check(error.rfind("fuzz.rec", 0) == 0);
        return 0;
    }
    sim::PlaceWarrior(battle, 0);
    sim::LoadImage(battle, 0, image);
    CheckInvariant(coreSize);
    sim::RunCycles(battle, 300, [] { return false; });
    CheckInvariant(coreSize);
    // A cell of no instruction ends the battle as a fault that names it.
    if (sim::Faulted(battle)) {
        Check(battle.fault.warrior == 0 || battle.fault.warrior == 1);
        Check(battle.fault.address >= 0 && battle.fault.address < coreSize);
        Check(battle.fault.code >> 4 > 10);
    }
    return 0;
}
