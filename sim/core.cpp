#include "sim/core.h"

namespace sim {

void ClearCore(CoreCell (&core)[CoreCapacity]) {
    for (CoreCell& cell : core)
        cell = CoreCell{0, 0, 0};
}

void ResetQueue(TaskQueue& queue) {
    // Entries above peak + 1 were never handed out since they were last set: they are as below.
    const int used = queue.peak + 1 < MaxTaskEntries ? queue.peak + 1 : MaxTaskEntries;
    queue.count = 1;
    queue.current = 1;
    queue.peak = 1;
    for (int i = 1; i <= used; ++i) {
        queue.entries[i].prev = static_cast<int16_t>(i - 1);
        // Entry 9001 names 9002, past the array; never followed while the limit is at most 9001.
        queue.entries[i].next = static_cast<int16_t>(i + 1);
    }
    queue.entries[0].next = 2;
    queue.entries[1].prev = 1;
    queue.entries[1].next = 1;
}

}  // namespace sim
