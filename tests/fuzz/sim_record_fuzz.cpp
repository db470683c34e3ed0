// Arbitrary bytes as an assembled warrior file, loaded into a core whose size and position come
// from the first bytes; then, when every cell holds an instruction, a few hundred cycles of the
// battle. Every field and task address must stay inside the core.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/battle.h"
#include "sim/core.h"
#include "sim/execute.h"
#include "sim/loader.h"
#include "sim/settings.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckInvariant(int coreSize) {
    for (int i = 0; i < coreSize; ++i) {
        Check(simtest::core[i].a >= 0 && simtest::core[i].a < coreSize);
        Check(simtest::core[i].b >= 0 && simtest::core[i].b < coreSize);
    }
    for (const sim::TaskQueue& queue : simtest::taskQueues) {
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
    const int coreSize = 1 + (data[0] | data[1] << 8) % 10000;
    const int position = (data[2] | data[3] << 8) % coreSize;
    const int taskLimit = data[4] % 64;
    std::string text(reinterpret_cast<const char*>(data + 5), size - 5);
    std::FILE* file = fmemopen(text.data(), text.size() + 1, "rb");
    if (file == nullptr) return 0;

    sim::settings = sim::Settings{};
    sim::settings.coreSize = coreSize;
    sim::ClearCore();
    sim::ResetQueue(simtest::taskQueues[0]);
    sim::ResetQueue(simtest::taskQueues[1]);
    simtest::taskQueues[0].entries[1].address = 0;
    simtest::taskQueues[1].entries[1].address = static_cast<int16_t>(coreSize / 2);
    std::string error;
    const bool loaded = sim::LoadWarrior(0, position, file, "fuzz.rec", error);
    std::fclose(file);
    if (!loaded) {
        Check(error.rfind("fuzz.rec", 0) == 0);
        return 0;
    }
    CheckInvariant(coreSize);
    for (int i = 0; i < coreSize; ++i) {
        if (simtest::core[i].code >> 4 > 10) return 0;  // would end the program, as it must
    }
    simtest::RunCycles(300, static_cast<int16_t>(taskLimit), static_cast<int16_t>(coreSize));
    CheckInvariant(coreSize);
    return 0;
}
