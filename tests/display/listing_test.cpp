// The listing windows: line texts, the highlighted and breakpoint lines, the task list.
#include <gtest/gtest.h>

#include "display_test_support.h"

namespace displaytest {
namespace {

using redcode::Direct;
using redcode::Immediate;
using redcode::Indirect;
using redcode::Predecrement;

TEST(ListingText, FieldsModesAndWidths) {
    struct Case {
        int coreSize;
        int16_t address;
        sim::CoreCell cell;
        const char* text;
    };
    // The bound for showing a field as negative does not follow the core size. In a core of 8000,
    // 4000 stays and 4001 becomes 4001 - 8000 = -3999; in 10000, 5000 becomes -5000; in 4000, 3999
    // is shown as it is.
    const Case cases[] = {
        {8000, 12, Cell(redcode::MOV, Immediate, 0, Indirect, 7999), "12   MOV #0      @-1"},
        {8000, 12, Cell(redcode::MOV, Direct, 0, Direct, 1), "12   MOV  0       1"},
        {8000, 7999, Cell(redcode::SPL, Predecrement, 4000, Predecrement, 4001),
         "7999 SPL <4000   <-3999"},
        {10000, 0, Cell(redcode::DJN, Direct, 5000, Immediate, 9999), "0    DJN  -5000  #-1"},
        {4000, 3, Cell(redcode::CMP, Direct, 3999, Direct, 2000), "3    CMP  3999    2000"},
        // A field written as -4000 in the source is stored as 4000 and shown without a sign.
        {8000, 100, Cell(redcode::DAT, Immediate, 4000, Immediate, 4001),
         "100  DAT #4000   #-3999"},
        {8000, 5, {0xB0, 1, 2}, "5    ???  1       2"},
    };
    for (const Case& c : cases) {
        simtest::core[c.address] = c.cell;
        EXPECT_EQ(displaytest::ListingAt(c.address, c.coreSize), c.text);
    }
}

class Listing : public BattleScreen {
  protected:
    void SetUp() override {
        BattleScreen::SetUp();
        // The A field equals the address, so a line taken from a wrong cell shows up. Cell 7999
        // holds 7999 and 0, listed as #-1 and 0.
        for (int16_t a = 0; a < 8000; ++a)
            simtest::core[a] = Cell(redcode::ADD, Immediate, a, Direct, 7999 - a);
        // Each warrior is placed on the cell that is already there, which sets its address without
        // changing the core. Address 2 is near enough to the start for the window to wrap.
        Place(1, 2, {simtest::core[2]});
        Place(2, 4000, {simtest::core[4000]});
        ASSERT_TRUE(displaytest::InitDisplay());
    }
};

TEST_F(Listing, FifteenLinesAroundTheCentreWrappingAtTheCoreEnd) {
    sim::DrawListing(simtest::battle, -1, 1, 1);
    // Five lines stand above the centre and nine below it. The first is 2 - 5 = -3, which wraps to
    // 7997.
    const int16_t addresses[15] = {7997, 7998, 7999, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(WindowLine(1, i), displaytest::ListingAt(addresses[i], 8000)) << i;
        EXPECT_EQ(WindowBackground(1, i), i == 5 ? platform::Green : platform::Black) << i;
    }
    EXPECT_EQ(WindowLine(1, 5), "2    ADD #2       -3");
    EXPECT_EQ(WindowLine(1, 2), "7999 ADD #-1      0");
}

TEST_F(Listing, BreakpointLineIsBlueEvenAtTheCentre) {
    sim::display.breakpoint = 4000;
    sim::DrawListing(simtest::battle, -1, 2, 2);
    EXPECT_EQ(WindowLine(2, 5), "4000 ADD #4000    3999");
    EXPECT_EQ(WindowBackground(2, 5), platform::Blue);
    sim::display.breakpoint = 4002;
    sim::DrawListing(simtest::battle, -1, 2, 2);
    EXPECT_EQ(WindowBackground(2, 5), platform::Yellow);
    EXPECT_EQ(WindowBackground(2, 7), platform::Blue);
    EXPECT_EQ(WindowBackground(2, 6), platform::Black);
}

TEST_F(Listing, WindowsShowBothWarriorsAndTheCursor) {
    // Place left the cursor on warrior 1, where windows 1 and 3 would show the same lines.
    sim::display.cursor = 7000;
    sim::DrawWindows(simtest::battle);
    EXPECT_EQ(WindowLine(1, 5).substr(0, 4), "2   ");
    EXPECT_EQ(WindowLine(2, 5).substr(0, 4), "4000");
    EXPECT_EQ(WindowBackground(2, 5), platform::Yellow);
    EXPECT_EQ(WindowLine(3, 5).substr(0, 4), "7000");
    EXPECT_EQ(WindowBackground(3, 5), platform::Green);
}

TEST_F(Listing, NothingDrawnWithTheDisplayOff) {
    // Switched off only after InitDisplay, so that there is a frame to read. InitDisplay leaves
    // the windows empty, and they must stay so.
    sim::settings.displayOn = false;
    sim::DrawListing(simtest::battle, -1, 1, 1);
    EXPECT_EQ(WindowLine(1, 5), "");
}

// Warrior 1 with `count` tasks at 100, 101, ... in execution order, the next one first.
void GiveTasks(int count) {
    sim::TaskQueue& queue = simtest::taskQueues[0];
    sim::ResetQueue(queue);
    queue.entries[1].address = 100;
    int16_t t = 1;
    // Entry 1 already holds the first task, so count - 1 are added. Each is linked in behind entry
    // t, the one added before it, which keeps the addresses in execution order.
    for (int i = 1; i < count; ++i) {
        sim::AddTask(queue, t, static_cast<int16_t>(100 + i), 9001, queue.current);
        t = queue.entries[t].next;
    }
}

// Line j (-5 to 9) of the task list in window 2.
std::string TaskLine(int j) {
    return TextAt(200, 370 + 10 * j, 23);
}

TEST_F(Listing, TaskListShowsTheNextTenAndTheLastFive) {
    struct Case {
        int count;
        std::vector<std::string> lines;  // j = -5 .. 9
    };
    const Case cases[] = {
        {3,
         {"", "", "", "", "", "1       100", "2       101", "3       102", "", "", "", "", "", "",
          ""}},
        {12, {"", "", "", "11      110", "12      111"}},  // above; below as for 20
        {20, {"16      115", "17      116", "18      117", "19      118", "20      119"}},
    };
    for (const Case& c : cases) {
        GiveTasks(c.count);
        sim::DrawTaskList(simtest::battle, 1, 2);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const int j = static_cast<int>(i) - 5;
            EXPECT_EQ(TaskLine(j), c.lines[i]) << c.count << " tasks, line " << j;
        }
        // The case of three tasks has listed all 15 lines itself; the longer ones name the upper
        // lines only.
        if (c.count < 10) continue;
        for (int j = 0; j < 10; ++j) {
            EXPECT_EQ(TaskLine(j),
                      (std::to_string(j + 1) + "       ").substr(0, 8) + std::to_string(100 + j))
                << c.count << " tasks, line " << j;
        }
    }
}

TEST_F(Listing, TaskListReplacesWarrior2sListingAfterF1) {
    GiveTasks(2);
    sim::display.showTaskList = true;
    sim::DrawWindows(simtest::battle);
    EXPECT_EQ(TaskLine(0), "1       100");
    EXPECT_EQ(TaskLine(1), "2       101");
    EXPECT_EQ(TaskLine(2), "");
    // A listing of warrior 2 would have its yellow centre line here.
    EXPECT_EQ(WindowBackground(2, 5), platform::Black);
}

}  // namespace
}  // namespace displaytest
