#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "sim/core.h"

namespace {

using sim::AddTask;
using sim::AdvanceTask;
using sim::RemoveTask;
using sim::TaskQueue;

TaskQueue& FreshQueue(int16_t address) {
    TaskQueue& queue = simtest::taskQueues[0];
    sim::ResetQueue(queue);
    queue.entries[1].address = address;
    return queue;
}

TEST(TaskQueue, ResetHoldsOneTaskInEntryOne) {
    TaskQueue& queue = FreshQueue(7);
    EXPECT_EQ(queue.count, 1);
    EXPECT_EQ(queue.current, 1);
    EXPECT_EQ(queue.entries[1].prev, 1);
    EXPECT_EQ(queue.entries[1].next, 1);
    EXPECT_EQ(queue.entries[0].next, 2);
}

TEST(TaskQueue, AddTakesEntriesFromTheFreeStackInOrder) {
    TaskQueue& queue = FreshQueue(10);
    sim::AdvancedTask t = AdvanceTask(queue, 8000);
    AddTask(queue, t.entry, 50, 800);
    EXPECT_EQ(queue.entries[1].next, 2);
    t = AdvanceTask(queue, 8000);
    AddTask(queue, t.entry, 60, 800);
    EXPECT_EQ(queue.count, 3);
    EXPECT_EQ(queue.entries[0].next, 4);
    // The second new task (entry 3) went in behind the task that split, entry 1.
    EXPECT_EQ(queue.entries[1].next, 3);
}

TEST(TaskQueue, NewTaskOfALoneTaskAlternatesWithIt) {
    TaskQueue& queue = FreshQueue(10);
    const sim::AdvancedTask t = AdvanceTask(queue, 8000);
    AddTask(queue, t.entry, 50, 800);
    EXPECT_EQ(simtest::Ring(queue), (std::vector<int>{11, 50}));
    std::vector<int> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(AdvanceTask(queue, 8000).address);
    EXPECT_EQ(order, (std::vector<int>{11, 50, 12, 51}));
}

TEST(TaskQueue, AddAtOrAboveTheLimitChangesNothing) {
    for (int limit : {1, 0, -5}) {
        TaskQueue& queue = FreshQueue(10);
        const sim::AdvancedTask t = AdvanceTask(queue, 8000);
        AddTask(queue, t.entry, 50, limit);
        EXPECT_EQ(queue.count, 1) << "limit " << limit;
        EXPECT_EQ(queue.entries[0].next, 2);
        EXPECT_EQ(queue.entries[1].next, 1);
    }
}

TEST(TaskQueue, RemovedEntryIsReusedFirst) {
    TaskQueue& queue = FreshQueue(10);
    sim::AdvancedTask t = AdvanceTask(queue, 8000);
    AddTask(queue, t.entry, 50, 800);  // entry 2
    t = AdvanceTask(queue, 8000);      // entry 1 again
    AddTask(queue, t.entry, 60, 800);  // entry 3
    t = AdvanceTask(queue, 8000);
    const int16_t removed = t.entry;
    RemoveTask(queue, removed);
    EXPECT_EQ(queue.count, 2);
    EXPECT_EQ(simtest::Ring(queue).size(), 2u);
    t = AdvanceTask(queue, 8000);
    AddTask(queue, t.entry, 70, 800);
    EXPECT_EQ(queue.entries[t.entry].next, removed);
    EXPECT_EQ(queue.entries[removed].address, 70);
}

TEST(TaskQueue, RemovingTheLastTaskLeavesNone) {
    TaskQueue& queue = FreshQueue(10);
    const sim::AdvancedTask t = AdvanceTask(queue, 8000);
    RemoveTask(queue, t.entry);
    EXPECT_EQ(queue.count, 0);
    EXPECT_EQ(queue.current, 1);
    EXPECT_EQ(queue.entries[0].next, 1);
}

TEST(TaskQueue, AdvanceWrapsAtTheEndOfTheCore) {
    TaskQueue& queue = FreshQueue(7999);
    const sim::AdvancedTask t = AdvanceTask(queue, 8000);
    EXPECT_EQ(t.address, 7999);
    EXPECT_EQ(queue.entries[1].address, 0);
    FreshQueue(0);
    AdvanceTask(simtest::taskQueues[0], 1);
    EXPECT_EQ(simtest::taskQueues[0].entries[1].address, 0);
}

TEST(TaskQueue, FillsToTheFullCapacity) {
    TaskQueue& queue = FreshQueue(0);
    for (int i = 0; i < 2 * sim::MaxTaskEntries; ++i) {
        const sim::AdvancedTask t = AdvanceTask(queue, 8000);
        AddTask(queue, t.entry, 0, sim::MaxTaskEntries);
    }
    EXPECT_EQ(queue.count, sim::MaxTaskEntries);
}

// A reset that skips the entries never handed out leaves the queue exactly as a reset of a queue
// never used: tasks added and ended in any order, up to the full capacity.
TEST(TaskQueue, ResetAfterUseEqualsAFreshReset) {
    static TaskQueue fresh;
    static TaskQueue used;
    sim::ResetQueue(fresh);
    sim::ResetQueue(used);
    uint32_t x = 12345;
    for (int round = 0; round < 20; ++round) {
        const int limit = round == 19 ? sim::MaxTaskEntries : 1 + round * 37;
        for (int i = 0; i < 3000; ++i) {
            x = x * 1103515245u + 12345u;
            const sim::AdvancedTask t = AdvanceTask(used, 8000);
            if ((x >> 16) % 3 == 0 && used.count > 1) {
                RemoveTask(used, t.entry);
            } else {
                AddTask(used, t.entry, static_cast<int16_t>((x >> 8) % 8000), limit);
            }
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
