#pragma once
// The cells of the circular core that both warriors share, and the task queue of one warrior. A
// battle (sim/battle.h) owns one core and two queues; they are reset by every battle and never
// allocate.
//
// Invariant: every field of every cell and every task address lies in 0 .. M - 1 (M the core
// size), so a sum of two of them is below 20000 and one comparison reduces it.
#include <cstddef>
#include <cstdint>

namespace sim {

constexpr int CoreCapacity = 10000;

// Eight bytes with its padding, so that the engine copies a cell as one aligned machine word.
struct alignas(8) CoreCell {
    uint8_t code;  // opcode * 16 + A-mode * 4 + B-mode
    int16_t a;
    int16_t b;
};
static_assert(sizeof(CoreCell) == 8 && offsetof(CoreCell, a) == 2 && offsetof(CoreCell, b) == 4);
// The bits of `code`, `a` and `b` in a cell read as one little-endian word; the rest is padding.
constexpr uint64_t CellFieldsMask = 0x0000FFFFFFFF00FFull;

// Entry 0 heads the free stack through its `next`; entries 1 .. MaxTaskEntries hold tasks. The
// live tasks form a ring in execution order; freed entries are reused last in, first out.
constexpr int MaxTaskEntries = 9001;

// Eight bytes with its padding: one scaled index reaches an entry.
struct alignas(8) TaskEntry {
    int16_t prev;
    int16_t address;
    int16_t next;  // next task in the ring, or next free entry
};

struct TaskQueue {
    TaskEntry entries[MaxTaskEntries + 1];
    int16_t current;  // entry of the task that executes next
    int16_t count;    // live tasks
    // The most tasks the queue has held since it was reset. Freed entries are reused before
    // untouched ones, so an untouched entry is taken only when every lower one is live: entries
    // above `peak` + 1 are still as the last full reset left them, and a reset may skip them.
    // MaxTaskEntries until the first reset, which then sets every entry.
    int16_t peak = MaxTaskEntries;
};

// Sets every core cell (all 10000, whatever the core size) to DAT 0, 0.
void ClearCore(CoreCell (&core)[CoreCapacity]);

// One task in entry 1 (its address is the loader's to set), every other entry free, in the order
// 2, 3, ... of a queue never used.
void ResetQueue(TaskQueue& queue);

// Ends task t, the task whose step runs now; `current` is its successor, the task that runs next
// (the engine's display-off loop keeps it in a register rather than in the queue).
inline void RemoveTask(TaskQueue& queue, int16_t t, int16_t current) {
    TaskEntry* e = queue.entries;
    --queue.count;
    e[current].prev = e[t].prev;
    e[e[t].prev].next = e[t].next;
    e[t].next = e[0].next;
    e[0].next = t;
}

// Starts a task at `address` behind task t (the task whose step runs now) and in front of the task
// that runs next, `current`, unless the queue already holds `limit` tasks.
inline void AddTask(TaskQueue& queue, int16_t t, int16_t address, int limit, int16_t current) {
    if (queue.count >= limit) return;
    TaskEntry* e = queue.entries;
    ++queue.count;
    if (queue.count > queue.peak) queue.peak = queue.count;
    const int16_t n = e[0].next;
    e[0].next = e[n].next;
    e[n].prev = t;
    e[n].address = address;
    e[n].next = current;
    e[t].next = n;
    e[current].prev = n;
}

}  // namespace sim
