/*
 * Checks the battle engine from single steps up to whole runs. The table cases each load a small
 * core image, take one step of warrior 1 with and without access marks, and compare the core, the
 * task ring and the marks with what is listed. The cycle tests drive two loops, the single cycle
 * and RunCycles, through deaths, faults and both orders of moving. The last tests snapshot random
 * battles and play them both ways from the same state. All of them work on the fixture's one
 * global battle, so it must be reset before each case.
 */
#include "sim/execute.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/scripted_keys/scripted_keys.h"

namespace {

using namespace redcode;
using simtest::PackCode;
using simtest::Put;

// The code byte is the opcode times 16 plus the two modes: MOV with two direct operands is 16, and
// bytes from 11 * 16 = 176 up are no instruction.
struct Cell {
    int address;
    uint8_t code;
    int16_t a;
    int16_t b;
};

// The marks a step is expected to leave. A -1 means that no cell was marked in that way, so a case
// that lists no marks demands that the step leaves none.
struct Marks {
    int16_t decrementA = -1, decrementB = -1, written = -1, readA = -1, readB = -1;
    uint16_t taskDied = 0;
};

// One step of warrior 1 at pc on a tiny core image.
struct StepCase {
    const char* name;
    std::vector<Cell> before;  // the instruction at pc included
    std::vector<Cell> after;   // cells expected afterwards (others must stay as they were)
    std::vector<int> tasks;    // warrior 1's task addresses afterwards, from the current one
    // The table fills these members by position, so a case with its own pc, core size or task
    // limit must also spell out the ones before it, with `{}` for no marks.
    Marks marks{};
    int pc = 100;
    int coreSize = 8000;
    int taskLimit = 800;
};

// Fields not set stay -1, so Written(103) also demands that no read is marked, even for a MOV,
// which does read its A operand.
Marks Written(int16_t cell) {
    Marks m;
    m.written = cell;
    return m;
}
// For JMZ and JMN: the cell whose B-field is tested is marked, while the A operand, being only a
// jump target, is not.
Marks ReadB(int16_t cell) {
    Marks m;
    m.readB = cell;
    return m;
}
// For CMP and SLT, which mark both operands. An immediate operand counts as the instruction's own
// cell, so `SLT #3, 1` at 100 expects 100 and 101.
Marks Read(int16_t a, int16_t b) {
    Marks m;
    m.readA = a;
    m.readB = b;
    return m;
}

// With pc at 100, an operand of 3 names cell 103, and task address 101 means that the step simply
// went on. Cells missing from a case's first list are zero from the reset; `SUB #1, 1 on 0` relies
// on that for cell 101.
const StepCase stepCases[] = {
    {"MOV #5, 3 sets only the B-field",
     {{100, PackCode(MOV, Immediate, Direct), 5, 3}, {103, 0x25, 7, 9}},
     {{103, 0x25, 7, 5}},
     {101},
     Written(103)},
    {"MOV 0, 1 copies the whole cell",
     {{100, PackCode(MOV, Direct, Direct), 0, 1}},
     {{101, 16, 0, 1}},
     {101},
     Written(101)},
    {"MOV 2, 1 copies code and both fields",
     {{100, PackCode(MOV, Direct, Direct), 2, 1}, {102, 0x9b, 17, 4}},
     {{101, 0x9b, 17, 4}},
     {101},
     Written(101)},
    {"ADD #4, 3 adds to the B-field only",
     {{100, PackCode(ADD, Immediate, Direct), 4, 3}, {103, 0, 10, 20}},
     {{103, 0, 10, 24}},
     {101},
     Written(103)},
    {"ADD 2, 3 adds both fields, modulo the core size",
     {{100, PackCode(ADD, Direct, Direct), 2, 3}, {102, 0, 5, 6}, {103, 0, 10, 7998}},
     {{103, 0, 15, 4}},
     {101},
     Written(103)},
    {"ADD #2, 1 on 7999 gives 1",
     {{100, PackCode(ADD, Immediate, Direct), 2, 1}, {101, 0, 0, 7999}},
     {{101, 0, 0, 1}},
     {101},
     Written(101)},
    {"SUB #1, 1 on 0 gives 7999",
     {{100, PackCode(SUB, Immediate, Direct), 1, 1}},
     {{101, 0, 0, 7999}},
     {101},
     Written(101)},
    {"SUB 2, 3 subtracts both fields",
     {{100, PackCode(SUB, Direct, Direct), 2, 3}, {102, 0, 5, 6}, {103, 0, 3, 10}},
     {{103, 0, 7998, 4}},
     {101},
     Written(103)},
    {"JMP 5", {{100, PackCode(JMP, Direct, Direct), 5, 0}}, {}, {105}},
    {"JMP -1 wraps below 0", {{0, PackCode(JMP, Direct, Direct), 7999, 0}}, {}, {7999}, {}, 0},
    {"JMP #0 names the instruction itself",
     {{100, PackCode(JMP, Immediate, Direct), 0, 0}},
     {},
     {100}},
    {"JMP @2 through an intermediate B-field of 0 lands on the intermediate cell",
     {{100, PackCode(JMP, Indirect, Direct), 2, 0}, {102, 0, 0, 0}},
     {},
     {102}},
    {"JMP @2 through an intermediate B-field of 5",
     {{100, PackCode(JMP, Indirect, Direct), 2, 0}, {102, 0, 0, 5}},
     {},
     {107}},
    {"JMP <2 with an intermediate B-field of 1 lands on it after the decrement",
     {{100, PackCode(JMP, Predecrement, Direct), 2, 0}, {102, 0, 0, 1}},
     {{102, 0, 0, 0}},
     {102},
     [] {
         // The decrement comes before the pointer is used: the B-field of 102 goes from 1 to 0,
         // and 102 + 0 is 102. Using the old value would land on 103.
         Marks m;
         m.decrementA = 102;
         return m;
     }()},
    {"JMZ 5, #0 tests its own B-field",
     {{100, PackCode(JMZ, Direct, Immediate), 5, 0}},
     {},
     {105},
     ReadB(100)},
    {"JMZ 5, 1 on a non-zero B-field falls through",
     {{100, PackCode(JMZ, Direct, Direct), 5, 1}, {101, 0, 0, 3}},
     {},
     {101},
     ReadB(101)},
    {"JMN 5, 1 on a non-zero B-field jumps",
     {{100, PackCode(JMN, Direct, Direct), 5, 1}, {101, 0, 0, 3}},
     {},
     {105},
     ReadB(101)},
    {"JMN 5, 1 on zero falls through",
     {{100, PackCode(JMN, Direct, Direct), 5, 1}},
     {},
     {101},
     ReadB(101)},
    {"DJN 5, 1 on 1 leaves 0 and does not jump",
     {{100, PackCode(DJN, Direct, Direct), 5, 1}, {101, 0, 0, 1}},
     {{101, 0, 0, 0}},
     {101},
     Written(101)},
    {"DJN 5, 1 on 0 leaves 7999 and jumps",
     {{100, PackCode(DJN, Direct, Direct), 5, 1}},
     {{101, 0, 0, 7999}},
     {105},
     Written(101)},
    {"DJN 0, <1: the predecrement and the decrement both act",
     {{100, PackCode(DJN, Direct, Predecrement), 0, 1}, {101, 0, 0, 3}, {103, 0, 0, 5}},
     {{101, 0, 0, 2}, {103, 0, 0, 4}},
     {100},
     [] {
         // The B-field of 101 drops from 3 to 2 and so points at 101 + 2 = 103. There DJN takes 5
         // down to 4, which is not zero, so the task jumps to 100 + 0.
         Marks m;
         m.decrementB = 101;
         m.written = 103;
         return m;
     }()},
    {"CMP 1, 2 on cells that differ only in a mode does not skip",
     {{100, PackCode(CMP, Direct, Direct), 1, 2}, {101, 16, 3, 4}, {102, 17, 3, 4}},
     {},
     {101},
     Read(101, 102)},
    {"CMP 1, 2 on equal cells skips",
     {{100, PackCode(CMP, Direct, Direct), 1, 2}, {101, 16, 3, 4}, {102, 16, 3, 4}},
     {},
     {102},
     Read(101, 102)},
    {"CMP #7, 1 against a B-field of 7 skips",
     {{100, PackCode(CMP, Immediate, Direct), 7, 1}, {101, 0, 2, 7}},
     {},
     {102},
     Read(100, 101)},
    {"CMP 1, <1 compares the A cell taken before the B predecrement",
     {{100, PackCode(CMP, Direct, Predecrement), 1, 1}, {101, 0, 0, 1}},
     {{101, 0, 0, 0}},
     {101},
     [] {
         // Both operands end up naming cell 101. A was taken while its B-field was 1, and the
         // predecrement then made it 0, so the values differ and nothing is skipped. Fetching A
         // after the predecrement would find the cell equal to itself.
         Marks m;
         m.decrementB = 101;
         m.readA = 101;
         m.readB = 101;
         return m;
     }()},
    {"SLT #3, 1 with 5 skips",
     {{100, PackCode(SLT, Immediate, Direct), 3, 1}, {101, 0, 0, 5}},
     {},
     {102},
     Read(100, 101)},
    {"SLT 1, 2 on equal values does not skip",
     {{100, PackCode(SLT, Direct, Direct), 1, 2}, {101, 0, 0, 5}, {102, 0, 9, 5}},
     {},
     {101},
     Read(101, 102)},
    {"SLT compares 7999 as a large number",
     {{100, PackCode(SLT, Immediate, Direct), 7999, 1}, {101, 0, 0, 5}},
     {},
     {101},
     Read(100, 101)},
    {"SPL 3 adds a task behind the splitting one",
     {{100, PackCode(SPL, Direct, Direct), 3, 0}},
     {},
     {101, 103}},
    {"SPL #0 starts the new task at the instruction itself",
     {{100, PackCode(SPL, Immediate, Direct), 0, 0}},
     {},
     {101, 100}},
    {"SPL at the task limit only continues",
     {{100, PackCode(SPL, Direct, Direct), 3, 0}},
     {},
     {101},
     {},
     100,
     8000,
     1},
    {"DAT ends the task",
     {{100, PackCode(DAT, Direct, Direct), 0, 0}},
     {},
     {},
     [] {
         Marks m;
         m.taskDied = 1;
         return m;
     }()},
    {"DAT still evaluates its operands",
     {{100, PackCode(DAT, Predecrement, Predecrement), 1, 2}, {101, 0, 0, 5}, {102, 0, 0, 0}},
     {{101, 0, 0, 4}, {102, 0, 0, 7999}},
     {},
     [] {
         // Both pointer cells change although the task dies in this step. The B-field of 102 was
         // 0, so its decrement wraps to 7999.
         Marks m;
         m.decrementA = 101;
         m.decrementB = 102;
         m.taskDied = 1;
         return m;
     }()},
    {"A predecrement of the instruction's own cell shows in an immediate B value",
     {{100, PackCode(JMZ, Predecrement, Immediate), 0, 1}},
     {{100, PackCode(JMZ, Predecrement, Immediate), 0, 0}},
     {100},
     [] {
         // The instruction's own B-field serves as the A pointer and falls from 1 to 0 before the
         // immediate B value is taken. The test therefore sees 0 and jumps to 100 + 0; taking the
         // B value first would see 1 and go on to 101.
         Marks m;
         m.decrementA = 100;
         m.readB = 100;
         return m;
     }()},
    {"A predecrement of the instruction's own cell shows in a direct 0 B operand",
     {{100, PackCode(ADD, Predecrement, Direct), 0, 0}, {99, 0, 1, 2}},
     {{100, PackCode(ADD, Predecrement, Direct), 1, 1}},
     {101},
     [] {
         // The own B-field wraps from 0 to 7999, which makes A the cell one below, 99. B still
         // names cell 100, but its B-field is now 7999, so the sum is 7999 + 2 = 8001, or 1 modulo
         // 8000; the A-field becomes 0 + 1 = 1.
         Marks m;
         m.decrementA = 100;
         m.written = 100;
         return m;
     }()},
    {"MOV 1, <1 copies the A cell as it was before the B predecrement",
     {{100, PackCode(MOV, Direct, Predecrement), 1, 1}, {101, 0, 0, 3}},
     {{101, 0, 0, 2}, {103, 0, 0, 3}},
     {101},
     [] {
         // The predecrement leaves 2 in cell 101, so the target is 101 + 2 = 103. It receives the
         // 3 that 101 held before.
         Marks m;
         m.decrementB = 101;
         m.written = 103;
         return m;
     }()},
    {"MOV 0, 1 at the end of the core writes cell 0",
     {{7999, PackCode(MOV, Direct, Direct), 0, 1}},
     {{0, 16, 0, 1}},
     {0},
     Written(0),
     7999},
    {"a core of one cell: everything is cell 0",
     {{0, PackCode(MOV, Direct, Direct), 0, 0}},
     {},
     {0},
     Written(0),
     0,
     1},
};

// Both warriors get their task at pc, but only warrior 1 is stepped in these cases. The reset must
// come before the cells are put, since it clears the core.
void Load(const StepCase& c) {
    simtest::ResetEngine(c.coreSize, static_cast<int16_t>(c.pc), static_cast<int16_t>(c.pc));
    for (const Cell& cell : c.before)
        Put(cell.address, cell.code, cell.a, cell.b);
}

void ExpectStep(const StepCase& c, bool withMarks) {
    SCOPED_TRACE(std::string(c.name) + (withMarks ? " (marks)" : " (no trace)"));
    Load(c);
    // Copied after loading and before the step, so a cell the case does not name is expected
    // unchanged. The copy spans the whole capacity, not just coreSize, so a write beyond a small
    // core is caught too.
    std::vector<sim::CoreCell> expected(simtest::core, simtest::core + sim::CoreCapacity);
    for (const Cell& cell : c.after) {
        expected[cell.address].code = cell.code;
        expected[cell.address].a = cell.a;
        expected[cell.address].b = cell.b;
    }
    if (withMarks) {
        simtest::Step<sim::MarksTrace>(0, c.taskLimit, c.coreSize);
    } else {
        simtest::Step<sim::NoTrace>(0, c.taskLimit, c.coreSize);
    }
    // ASSERT leaves this function at the first wrong cell, which keeps one bad step from printing
    // thousands of lines; the caller still goes on to the next case.
    for (int i = 0; i < sim::CoreCapacity; ++i) {
        ASSERT_TRUE(simtest::SameFields(simtest::core[i], expected[i]))
            << "cell " << i << " holds " << int(simtest::core[i].code) << " " << simtest::core[i].a << " "
            << simtest::core[i].b;
    }
    EXPECT_EQ(simtest::Ring(simtest::taskQueues[0]), c.tasks);
    EXPECT_EQ(simtest::taskQueues[0].count, static_cast<int16_t>(c.tasks.size()));
    if (withMarks) {
        const sim::AccessMarks& m = simtest::battle.marks;
        EXPECT_EQ(m.decrementA, c.marks.decrementA);
        EXPECT_EQ(m.decrementB, c.marks.decrementB);
        EXPECT_EQ(m.written, c.marks.written);
        EXPECT_EQ(m.readA, c.marks.readA);
        EXPECT_EQ(m.readB, c.marks.readB);
        EXPECT_EQ(m.taskDied, c.marks.taskDied);
    }
}

TEST(ExecuteStep, EveryOpcodeAndMode) {
    for (const StepCase& c : stepCases) {
        // Each call loads the case anew, so the second does not start from the first one's result.
        // Both tracers are tried because recording marks must not change what a step does to the
        // core or the tasks.
        ExpectStep(c, true);
        ExpectStep(c, false);
    }
}

TEST(ExecuteStep, MarksAreResetAtEveryStep) {
    simtest::ResetEngine(8000, 0, 50);
    Put(0, PackCode(MOV, Direct, Direct), 0, 1);
    Put(50, PackCode(JMP, Direct, Direct), 0, 0);
    simtest::Step<sim::MarksTrace>(0, 800, 8000);
    EXPECT_EQ(simtest::battle.marks.written, 1);
    // A JMP to its own cell writes nothing, so unless the step itself puts -1 back, the 1 of the
    // previous step would still stand here. The marks belong to the battle, not to a warrior, so
    // warrior 2's step must clear what warrior 1's left.
    simtest::Step<sim::MarksTrace>(1, 800, 8000);
    EXPECT_EQ(simtest::battle.marks.written, -1);
}

TEST(ExecuteCycle, WarriorTwoStepsAfterWarriorOneDied) {
    // Cell 0 stays cleared, and a cleared cell is a DAT, so warrior 1 loses its only task on its
    // first step.
    simtest::ResetEngine(8000, 0, 50);
    Put(50, PackCode(MOV, Direct, Direct), 0, 1);
    simtest::Cycle(800, 8000);
    EXPECT_EQ(simtest::taskQueues[0].count, 0);
    EXPECT_EQ(simtest::core[51].code, PackCode(MOV, Direct, Direct));
    EXPECT_EQ(simtest::Ring(simtest::taskQueues[1]), std::vector<int>{51});
}

// The warrior that moves first in a cycle, by either loop. A battle ends with the cycle in which a
// warrior lost its last task: the other warrior's step of that cycle runs whichever of them moved
// first, so both dying in one cycle is the same result in either order.
TEST(ExecuteCycle, TheFirstMoverStepsFirstAndTheCycleEndsTheBattle) {
    constexpr uint8_t Dat = PackCode(DAT, Direct, Direct);
    constexpr uint8_t Mov = PackCode(MOV, Direct, Direct);
    struct Case {
        const char* name;
        int coreSize;
        int16_t address2;         // warrior 1 starts at 0
        std::vector<Cell> cells;  // the rest of the core is DAT 0, 0
        sim::Outcome outcome[2];  // with warrior 1 first, with warrior 2 first
        std::vector<Cell> after[2];
    };
    // In the first case the core has 3 cells: the MOV at 0 copies cell 2 to cell 1, and the MOV at
    // 1 copies cell 2 to 1 + 2 = 3, which wraps to cell 0. The second mover then finds a DAT under
    // its task.
    const std::vector<Case> cases = {
        // Each copies the DAT at 2 onto the other's cell: whoever moves first wins.
        {"each bombs the other",
         3,
         1,
         {{0, Mov, 2, 1}, {1, Mov, 1, 2}},
         {sim::Outcome::Warrior1, sim::Outcome::Warrior2},
         {{{0, Mov, 2, 1}, {1, Dat, 0, 0}}, {{0, Dat, 0, 0}, {1, Mov, 1, 2}}}},
        // Warrior 2 dies at its step, and warrior 1 still steps in that cycle when it moves second.
        {"warrior 1 steps after warrior 2 died",
         8000,
         50,
         {{0, Mov, 0, 1}},
         {sim::Outcome::Warrior1, sim::Outcome::Warrior1},
         {{{1, Mov, 0, 1}}, {{1, Mov, 0, 1}}}},
        {"warrior 2 steps after warrior 1 died",
         8000,
         50,
         {{50, Mov, 0, 1}},
         {sim::Outcome::Warrior2, sim::Outcome::Warrior2},
         {{{51, Mov, 0, 1}}, {{51, Mov, 0, 1}}}},
        {"both die in one cycle",
         8000,
         50,
         {},
         {sim::Outcome::NoSurvivor, sim::Outcome::NoSurvivor},
         {{}, {}}},
    };
    for (const Case& c : cases) {
        for (const int first : {0, 1}) {
            for (const bool threaded : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", warrior " + std::to_string(first + 1) +
                             " first" + (threaded ? ", RunCycles" : ", ExecuteCycle"));
                simtest::ResetEngine(c.coreSize, 0, c.address2, first);
                for (const Cell& cell : c.cells)
                    Put(cell.address, cell.code, cell.a, cell.b);
                // Scoring leaves ScoredMark in this field, and StartBattle is not called here, so
                // a count is put in by hand. With 100 cycles left it is the lost task that ends
                // the battle, not a spent budget.
                simtest::battle.cyclesLeft = 100;
                if (threaded) {
                    // Ten cycles are allowed but one is reported: the run stops after the cycle in
                    // which a warrior lost its last task, and that cycle counts.
                    EXPECT_EQ(simtest::RunCycles(10, 800, c.coreSize), 1);
                } else {
                    simtest::Cycle(800, c.coreSize);
                }
                for (const Cell& cell : c.after[first]) {
                    EXPECT_EQ(simtest::core[cell.address].code, cell.code) << cell.address;
                    EXPECT_EQ(simtest::core[cell.address].a, cell.a) << cell.address;
                    EXPECT_EQ(simtest::core[cell.address].b, cell.b) << cell.address;
                }
                EXPECT_TRUE(sim::BattleOver(simtest::battle));
                EXPECT_EQ(sim::ScoreBattle(simtest::battle), c.outcome[first]);
            }
        }
    }
}

// A cell whose opcode is no instruction ends the battle with that cycle, by either loop: the fault
// names the warrior, the cell and its byte, the task stays there, and the other warrior's step of
// the cycle runs as after a step that ended a warrior's last task, whichever moves first.
TEST(ExecuteCycle, UnknownOpcodeEndsTheBattleAtItsStep) {
    struct Case {
        int warrior;
        uint8_t code;
    };
    // The first two bytes, 176 and 255, are the lowest and highest that hold no instruction. The
    // third, 198, has mixed modes and moves the fault to warrior 2.
    for (const Case c : {Case{0, 11 * 16}, Case{0, 15 * 16 + 15}, Case{1, 12 * 16 + 6}}) {
        for (const int first : {0, 1}) {
            for (const bool threaded : {false, true}) {
                SCOPED_TRACE(std::to_string(c.code) + (threaded ? " RunCycles" : " ExecuteCycle") +
                             ", warrior " + std::to_string(first + 1) + " first");
                simtest::ResetEngine(8000, 0, 50, first);
                // Both warriors first get a working MOV, and the bad byte then replaces only one
                // of them. The other one's copy, in cell 1 or 51, proves that its step of the
                // cycle took place.
                Put(0, PackCode(MOV, Direct, Direct), 0, 1);
                Put(50, PackCode(MOV, Direct, Direct), 0, 1);
                const int cell = c.warrior == 0 ? 0 : 50;
                Put(cell, c.code, 3, 4);
                simtest::battle.cyclesLeft = 100;
                if (threaded) {
                    EXPECT_EQ(simtest::RunCycles(10, 800, 8000), 1);
                } else {
                    simtest::Cycle(800, 8000);
                }
                const sim::BattleFault& fault = simtest::battle.fault;
                EXPECT_EQ(fault.warrior, c.warrior);
                EXPECT_EQ(fault.address, cell);
                EXPECT_EQ(fault.code, c.code);
                EXPECT_EQ(simtest::Ring(simtest::taskQueues[c.warrior]), std::vector<int>{cell});
                const int other = c.warrior == 0 ? 51 : 1;  // the cell the other MOV writes
                EXPECT_EQ(simtest::core[other].code, PackCode(MOV, Direct, Direct));
                EXPECT_TRUE(sim::BattleOver(simtest::battle));
                // The battle is over without a result: the fault is not counted as a win for the
                // other warrior.
                EXPECT_EQ(sim::ScoreBattle(simtest::battle), sim::Outcome::NotScored);
                // A faulted battle runs no further.
                EXPECT_EQ(simtest::RunCycles(10, 800, 8000), 0);
            }
        }
    }
}

// The display-off run counts the cycle that met the fault off the budget, and calls no hook
// after the stretch that met it, even when the fault came on the stretch's last cycle.
TEST(RunDisplayOff, StopsAtAFaultWithoutTheHook) {
    struct Case {
        int faultCell;  // warrior 1 runs through JMP 1s into it, at the cycle cell + 1
        int32_t cyclesLeft;
        int hooks;
    };
    // Warrior 1 reaches cell 1500 at cycle 1501, so 3000 - 1501 = 1499 cycles are left and the
    // hook has run once, after cycle 1000. Cell 999 is met at cycle 1000, the last of the first
    // stretch, and must leave the hook uncalled. Cell 0 faults at once.
    for (const Case c : {Case{1500, 1499, 1}, Case{999, 2000, 0}, Case{0, 2999, 0}}) {
        SCOPED_TRACE(c.faultCell);
        simtest::ResetEngine(8000, 0, 5000);
        for (int i = 0; i < c.faultCell; ++i)
            Put(i, PackCode(JMP, Direct, Direct), 1, 0);
        Put(c.faultCell, 13 * 16, 0, 0);
        // Warrior 2 jumps in place far from warrior 1's path, so it neither dies nor disturbs the
        // cells before the fault is met.
        Put(5000, PackCode(JMP, Direct, Direct), 0, 0);
        // Must follow ResetEngine, which configures the battle again, and come before StartBattle,
        // which starts the countdown from this budget.
        simtest::battle.cycleBudget = 3000;
        sim::StartBattle(simtest::battle);
        simtest::battle.cyclesExecuted = 0;
        int hooks = 0;
        sim::RunDisplayOff(
            simtest::battle, [] { return false; }, [&hooks] { ++hooks; });
        EXPECT_EQ(simtest::battle.fault.address, c.faultCell);
        EXPECT_EQ(simtest::battle.cyclesLeft, c.cyclesLeft);
        EXPECT_EQ(simtest::battle.cyclesExecuted, 3000 - c.cyclesLeft);
        EXPECT_EQ(hooks, c.hooks);
    }
}

// The display-off run keeps task state in registers; it must leave exactly the state that cycle
// after cycle of the plain step leaves, whatever the warriors do.
struct EngineState {
    std::vector<sim::CoreCell> core;
    std::vector<sim::TaskQueue> queues;
    sim::BattleFault fault;
};

// Copies the whole core and both queues with their unused entries, so that a run can be repeated
// from exactly this point. The first mover is not included; it stays as ResetEngine set it.
EngineState Snapshot() {
    return {std::vector<sim::CoreCell>(simtest::core, simtest::core + sim::CoreCapacity),
            std::vector<sim::TaskQueue>(simtest::taskQueues, simtest::taskQueues + 2),
            simtest::battle.fault};
}

// Core, queues and fault go back together. Leaving a fault from the earlier run in place would
// stop the second run before its first cycle.
void Restore(const EngineState& state) {
    std::copy(state.core.begin(), state.core.end(), simtest::core);
    std::copy(state.queues.begin(), state.queues.end(), simtest::taskQueues);
    simtest::battle.fault = state.fault;
}

void ExpectSameState(const EngineState& x, const EngineState& y) {
    for (int i = 0; i < sim::CoreCapacity; ++i) {
        ASSERT_TRUE(simtest::SameFields(x.core[i], y.core[i])) << "cell " << i;
    }
    for (int w = 0; w < 2; ++w) {
        ASSERT_EQ(x.queues[w].count, y.queues[w].count) << "warrior " << w;
        ASSERT_EQ(x.queues[w].current, y.queues[w].current) << "warrior " << w;
        // Compares the entries in use and the free ones alike. Equal rings would not be enough:
        // with different links among the free entries, later splits could take different entries
        // and the queues would drift apart.
        ASSERT_EQ(std::memcmp(x.queues[w].entries, y.queues[w].entries, sizeof x.queues[w].entries),
                  0)
            << "warrior " << w;
    }
    ASSERT_EQ(x.fault.warrior, y.fault.warrior);
    ASSERT_EQ(x.fault.address, y.fault.address);
    ASSERT_EQ(x.fault.code, y.fault.code);
}

// A random core: mostly live code in every mode, few DATs so that battles last, and some SPLs so
// that warriors run many tasks.
void RandomCore(int coreSize) {
    for (int i = 0; i < coreSize; ++i) {
        // About one cell in ten becomes a DAT; the others draw evenly from opcodes 1 to 10, so no
        // cell here can cause a fault.
        const int opcode = platform::Random(10) == 0 ? DAT : 1 + platform::Random(10);
        Put(i, PackCode(opcode, platform::Random(4), platform::Random(4)),
            static_cast<int16_t>(platform::Random(coreSize)),
            static_cast<int16_t>(platform::Random(coreSize)));
    }
}

// A few cells of no instruction (opcodes 11 .. 15, any modes), which MOVs copy about.
void PutUnknownCells(int coreSize, int count) {
    // The code bytes fall in 176 .. 255. Two draws may hit the same cell, so `count` is the most
    // that can be placed, not an exact number.
    for (int k = 0; k < count; ++k)
        Put(platform::Random(coreSize),
            static_cast<uint8_t>((11 + platform::Random(5)) * 16 + platform::Random(16)),
            static_cast<int16_t>(platform::Random(coreSize)),
            static_cast<int16_t>(platform::Random(coreSize)));
}

// Cycle after cycle of the plain step, as the display-off run must behave; the cycle that met a
// fault counts, as it does off the budget.
int StepwiseCycles(int cycles, int taskLimit, int coreSize) {
    int stepped = 0;
    // Everything is checked before a cycle, so a zero or negative `cycles` runs nothing, as does a
    // battle already ended or faulted, while the cycle that ends it is still counted.
    while (stepped < cycles && simtest::taskQueues[0].count > 0 &&
           simtest::taskQueues[1].count > 0 && !sim::Faulted(simtest::battle)) {
        simtest::Cycle(taskLimit, coreSize);
        ++stepped;
    }
    return stepped;
}

TEST(RunCycles, LeavesTheSameStateAsSingleCycles) {
    // A fixed seed makes a failing round come up again in the next run, under the round number
    // that the trace prints.
    platform::SetRandomSeed(12345);
    int faultsOf[2] = {0, 0};  // rounds that ended on a fault, by warrior
    for (int round = 0; round < 600; ++round) {
        // Every seventh round has a tiny core of 1 to 20 cells, where operands soon wrap and tasks
        // overwrite each other. Of the rest, multiples of 11 get 8000 to 10000 cells and the
        // others 50 to 449.
        const int coreSize = round % 7 == 0    ? 1 + platform::Random(20)
                             : round % 11 == 0 ? 8000 + platform::Random(2001)
                                               : 50 + platform::Random(400);
        // Most limits lie between -2 and 37, so that zero and negative ones are met and splits
        // often find the queue full. Every 13th round goes to within 2 of the largest number of
        // entries instead.
        const int taskLimit =
            round % 13 == 0 ? sim::MaxTaskEntries - platform::Random(3) : platform::Random(40) - 2;
        // Warrior 2 moves first in every other pair of rounds.
        simtest::ResetEngine(coreSize, static_cast<int16_t>(platform::Random(coreSize)),
                             static_cast<int16_t>(platform::Random(coreSize)), round / 2 % 2);
        RandomCore(coreSize);
        // A third of the rounds meet cells of no instruction, in either warrior's step.
        if (round % 3 == 2) PutUnknownCells(coreSize, 1 + platform::Random(2));
        // Half the rounds start in the middle of a battle: many tasks, `current` anywhere, freed
        // entries on the stack.
        if (round % 2 == 1) StepwiseCycles(platform::Random(500), taskLimit, coreSize);
        // Taken after the warm-up, whose end is the common start of both runs. If the warm-up
        // already ended the battle, both must report 0 cycles and leave the state alone.
        const EngineState start = Snapshot();
        // Ranges from -5 to 2994, so a few rounds ask for no cycles or fewer than none.
        const int cycles = platform::Random(3000) - 5;

        const int stepped = StepwiseCycles(cycles, taskLimit, coreSize);
        const EngineState byCycle = Snapshot();

        Restore(start);
        const int run =
            simtest::RunCycles(cycles, static_cast<int16_t>(taskLimit), static_cast<int16_t>(coreSize));
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(run, stepped);
        ExpectSameState(Snapshot(), byCycle);
        if (sim::Faulted(simtest::battle)) ++faultsOf[simtest::battle.fault.warrior];
    }
    // Shows that the rounds did meet faults in both warriors' steps; without these checks the
    // comparison could pass while never having tried one.
    EXPECT_GT(faultsOf[0], 0);
    EXPECT_GT(faultsOf[1], 0);
}

TEST(RunCycles, AsksForAKeyBeforeEveryCycle) {
    platform::SetRandomSeed(777);
    // The fixture's RunCycles asks KeyWaiting whether to stop, and from here on the script answers
    // that question.
    platform::keyscript::Use();
    for (int round = 0; round < 100; ++round) {
        const int coreSize = 100 + platform::Random(300);
        simtest::ResetEngine(coreSize, 0, static_cast<int16_t>(coreSize / 2));
        RandomCore(coreSize);
        const EngineState start = Snapshot();
        const int keyAt = platform::Random(200);

        // The plain loop never asks for a key, so it is simply given the number of cycles the key
        // should allow. With keyAt at 3, questions 1 to 3 are answered no and three cycles run;
        // the fourth question stops the run. A battle that ends sooner ends both loops alike.
        const int stepped = StepwiseCycles(keyAt, 30, coreSize);
        const EngineState byCycle = Snapshot();

        Restore(start);
        // A key pressed during the run: KeyWaiting answers yes from its question keyAt + 1 on.
        platform::keyscript::Clear();
        platform::keyscript::Key(13, platform::keyscript::AfterPolls(keyAt));
        // The 5000 cycles lie far above the largest keyAt, 199, so it is the key or the end of the
        // battle that stops this run, never the count.
        const int run = simtest::RunCycles(5000, 30, static_cast<int16_t>(coreSize));
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(run, stepped);
        ExpectSameState(Snapshot(), byCycle);
    }
    platform::UseKeyboard(nullptr);
}

TEST(RunCycles, RunsNothingWhenAWarriorHasNoTask) {
    simtest::ResetEngine(8000, 0, 100);
    Put(0, PackCode(MOV, Direct, Direct), 0, 1);
    Put(100, PackCode(DAT, Direct, Direct), 0, 0);
    EXPECT_EQ(simtest::RunCycles(10, 800, 8000), 1);  // warrior 2 dies in the first cycle
    EXPECT_EQ(simtest::taskQueues[1].count, 0);
    EXPECT_EQ(simtest::RunCycles(10, 800, 8000), 0);
    // In its one step warrior 1 copied its MOV to cell 1 and moved there. A second step would have
    // copied it on to cell 2, whose code would then be 16.
    EXPECT_EQ(simtest::core[2].code, 0);  // warrior 1 did not step again
}

}  // namespace
