// The task queue as the engine drives it: warrior 1's steps through ExecuteStep, an SPL starting a
// task and a DAT ending one, the queue's entries read back after them.
#include <gtest/gtest.h>

#include <vector>

#include "asm/redcode.h"
#include "engine_fixture.h"
#include "sim/core.h"
#include "sim/execute.h"

namespace {

using redcode::PackCode;
using sim::TaskQueue;

constexpr int Size = 8000;
constexpr int Limit = 800;

// SPL to the cell `offset` on from pc.
void Spl(int pc, int16_t offset) {
    simtest::Put(pc, PackCode(redcode::SPL, redcode::Direct, redcode::Direct), offset, 0);
}
void Dat(int pc) {
    simtest::Put(pc, PackCode(redcode::DAT, redcode::Immediate, redcode::Immediate), 0, 0);
}
// MOV 0, 0: copies its cell onto itself, so a task there only goes on to the next cell.
void GoOn(int pc) {
    simtest::Put(pc, PackCode(redcode::MOV, redcode::Direct, redcode::Direct), 0, 0);
}

// Warrior 1's queue with its one task at `address`, in a core of `coreSize` cells where a task
// only goes on.
TaskQueue& FreshQueue(int16_t address, int coreSize = Size) {
    simtest::ResetEngine(coreSize, address);
    for (int pc = 0; pc < coreSize; ++pc)
        GoOn(pc);
    return simtest::taskQueues[0];
}

// One step of warrior 1; the address of the cell it executed.
int Step(int limit = Limit, int coreSize = Size) {
    const TaskQueue& queue = simtest::taskQueues[0];
    const int pc = queue.entries[queue.current].address;
    simtest::Step<sim::NoTrace>(0, limit, coreSize);
    return pc;
}

TEST(TaskQueue, ResetHoldsOneTaskInEntryOne) {
    TaskQueue& queue = FreshQueue(7);
    EXPECT_EQ(queue.count, 1);
    EXPECT_EQ(queue.current, 1);
    EXPECT_EQ(queue.entries[1].prev, 1);
    EXPECT_EQ(queue.entries[1].next, 1);
    EXPECT_EQ(queue.entries[0].next, 2);
}

TEST(TaskQueue, SplTakesEntriesFromTheFreeStackInOrder) {
    TaskQueue& queue = FreshQueue(10);
    Spl(10, 40);
    Step();
    EXPECT_EQ(queue.entries[1].next, 2);
    Spl(11, 49);  // entry 1 steps again: its new task went in behind it, in front of itself
    Step();
    EXPECT_EQ(queue.count, 3);
    EXPECT_EQ(queue.entries[0].next, 4);
    // The second new task (entry 3) went in behind the task that split, entry 1.
    EXPECT_EQ(queue.entries[1].next, 3);
    EXPECT_EQ(queue.entries[3].address, 60);
}

TEST(TaskQueue, NewTaskOfALoneTaskAlternatesWithIt) {
    TaskQueue& queue = FreshQueue(10);
    Spl(10, 40);
    Step();
    EXPECT_EQ(simtest::Ring(queue), (std::vector<int>{11, 50}));
    std::vector<int> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(Step());
    EXPECT_EQ(order, (std::vector<int>{11, 50, 12, 51}));
}

TEST(TaskQueue, SplAtOrAboveTheLimitChangesNothingButGoesOn) {
    for (int limit : {1, 0, -5}) {
        SCOPED_TRACE(limit);
        TaskQueue& queue = FreshQueue(10);
        Spl(10, 40);
        Step(limit);
        EXPECT_EQ(queue.count, 1);
        EXPECT_EQ(queue.entries[0].next, 2);
        EXPECT_EQ(queue.entries[1].next, 1);
        EXPECT_EQ(queue.entries[1].address, 11);
    }
}

TEST(TaskQueue, EndedEntryIsReusedFirst) {
    TaskQueue& queue = FreshQueue(10);
    Spl(10, 40);  // entry 2 at 50
    Step();
    Spl(11, 49);  // entry 3 at 60, in front of entry 2
    Step();
    const int16_t ended = queue.current;
    ASSERT_EQ(queue.entries[ended].address, 50);
    Dat(50);
    Step();
    EXPECT_EQ(queue.count, 2);
    EXPECT_EQ(simtest::Ring(queue), (std::vector<int>{12, 60}));
    Spl(12, 58);  // entry 1 again
    Step();
    EXPECT_EQ(queue.entries[1].next, ended);
    EXPECT_EQ(queue.entries[ended].address, 70);
}

TEST(TaskQueue, EndingTheLastTaskLeavesNone) {
    TaskQueue& queue = FreshQueue(10);
    Dat(10);
    Step();
    EXPECT_EQ(queue.count, 0);
    EXPECT_EQ(queue.current, 1);
    EXPECT_EQ(queue.entries[0].next, 1);
}

TEST(TaskQueue, TaskGoesOnAcrossTheEndOfTheCore) {
    TaskQueue& queue = FreshQueue(7999);
    EXPECT_EQ(Step(), 7999);
    EXPECT_EQ(queue.entries[1].address, 0);
    FreshQueue(0, 1);
    Step(Limit, 1);
    EXPECT_EQ(queue.entries[1].address, 0);
}

TEST(TaskQueue, FillsToTheFullCapacity) {
    TaskQueue& queue = FreshQueue(0);
    for (int pc = 0; pc < Size; ++pc)
        Spl(pc, 0);
    for (int i = 0; i < 2 * sim::MaxTaskEntries; ++i)
        Step(sim::MaxTaskEntries);
    EXPECT_EQ(queue.count, sim::MaxTaskEntries);
}

// A reset that skips the entries never handed out leaves the queue exactly as a reset of a queue
// never used: tasks started and ended in any order, up to the full capacity.
TEST(TaskQueue, ResetAfterUseEqualsAFreshReset) {
    static TaskQueue fresh;
    sim::ResetQueue(fresh);
    TaskQueue& used = FreshQueue(0);
    uint32_t x = 12345;
    for (int round = 0; round < 20; ++round) {
        const int limit = round == 19 ? sim::MaxTaskEntries : 1 + round * 37;
        for (int i = 0; i < 3000; ++i) {
            // The cell of the task that steps next becomes a DAT or an SPL to a cell drawn at
            // random.
            x = x * 1103515245u + 12345u;
            const int pc = used.entries[used.current].address;
            if ((x >> 16) % 3 == 0 && used.count > 1) {
                Dat(pc);
            } else {
                Spl(pc, static_cast<int16_t>(((x >> 8) % Size + Size - pc) % Size));
            }
            Step(limit);
        }
        sim::ResetQueue(used);
        ASSERT_EQ(used.count, 1);
        ASSERT_EQ(used.current, 1);
        for (int i = 0; i <= sim::MaxTaskEntries; ++i) {
            ASSERT_EQ(used.entries[i].next, fresh.entries[i].next) << round << " " << i;
            if (i > 0) {
                ASSERT_EQ(used.entries[i].prev, fresh.entries[i].prev) << round << " " << i;
            }
        }
    }
}

}  // namespace
