// The label table and the first pass: label values, statement numbers and the pass's errors.
#include <gtest/gtest.h>

#include "asm/assembly_state.h"
#include "tests/asm/assemble_fixture.h"

namespace {

// Keeps the whole assembly state within reach after the first pass, so that tests can look at the
// label table and the counter before a second pass adds EQU names.
class FirstPassTest : public testing::Test {
  protected:
    // Runs only the first pass over `source`, read from a file of the temporary folder.
    void Run(const std::string& source) {
        const std::string sourceName = dir.File("first.red");
        testsupport::WriteFile(sourceName, source);
        // Lets one test call Run repeatedly, each time from an empty state. The assignment
        // overwrites the object in place, so the reference `table` stays bound to its labels.
        state = assembler::AssemblyState{};
        assembler::BeginAssembly(state, asmtest::Input(sourceName));
        assembler::FirstPass(state);
    }
    // FindLabel gives a position counted from 1, or 0 for an unknown name. EXPECT_NE does not end
    // the function, so the 0 is caught again before it could index entry -1.
    int16_t ValueOf(const std::string& name) {
        int i = assembler::FindLabel(state, name);
        EXPECT_NE(i, 0) << name;
        return i == 0 ? -999 : table.entries[i - 1].value;
    }
    testsupport::TempDir dir;
    assembler::AssemblyState state;
    const assembler::LabelTableState& table = state.labels;
};

// MOV, JMP, END and DAT take the numbers 1 to 4; the comment, the blank line and the EQU take
// none. A label alone on its line names the next instruction, so start is 1, and tail, with
// nothing after it, is one past the last: 5.
TEST_F(FirstPassTest, LabelsNameInstructionNumbers) {
    Run("start\n"
        "        MOV 0, 1\n"
        "; a comment\n"
        "\n"
        "size    EQU 4\n"
        "next:   JMP start\n"
        "fin     END start\n"
        "after   DAT #0\n"
        "tail\n");
    EXPECT_TRUE(state.ok);
    EXPECT_EQ(state.instructionCounter, 4);
    EXPECT_EQ(ValueOf("start"), 1);
    EXPECT_EQ(ValueOf("next"), 2);
    EXPECT_EQ(ValueOf("fin"), 3);
    EXPECT_EQ(ValueOf("after"), 4);
    EXPECT_EQ(ValueOf("tail"), 5);
    EXPECT_EQ(assembler::FindLabel(state, "size"), 0);  // EQU names come with the second pass
    EXPECT_EQ(assembler::FindLabel(state, "Start"), 0);
    EXPECT_EQ(table.count, 5);
}

TEST_F(FirstPassTest, EmptySourceLeavesNothing) {
    Run("");
    EXPECT_TRUE(state.ok);
    EXPECT_EQ(state.instructionCounter, 0);
    EXPECT_EQ(table.count, 0);
}

// The counter already includes the statement at fault, and the label on that line is not entered:
// in the second case x NOP is statement 2 and the table stays empty.
struct FirstPassError {
    const char* source;
    int16_t counterAtStop;
    int16_t labelsEntered;
};

TEST_F(FirstPassTest, StopsAtTheFirstError) {
    const FirstPassError cases[] = {
        {"a MOV 0, 1\na DAT #0\nb DAT #0\n", 2, 1},  // duplicate label
        {"MOV 0, 1\nx NOP 0\ny DAT #0\n", 2, 0},     // unknown opcode
        {"MOV 0, 1\nMOVE x, 1\n", 2, 0},             // a misspelt opcode reads as a label
        {"a MOV 0, 1\nA MOV 0, 1\nb\na\n", 2, 3},    // case matters; a lone label repeats
    };
    for (const FirstPassError& c : cases) {
        SCOPED_TRACE(c.source);
        Run(c.source);
        EXPECT_FALSE(state.ok);
        EXPECT_EQ(state.instructionCounter, c.counterAtStop);
        EXPECT_EQ(table.count, c.labelsEntered);
    }
}

// The full 20 characters are looked up among names cut to 15, so the repeat goes unnoticed and
// both lines are entered. A search for the cut name then finds the later of the two.
TEST_F(FirstPassTest, LongLabelsAreStoredCut) {
    Run("abcdefghijklmnopqrst MOV 0, 1\nabcdefghijklmnopqrst DAT #0\n");
    EXPECT_TRUE(state.ok);  // the cut names are not compared with the full one
    EXPECT_EQ(table.count, 2);
    EXPECT_EQ(table.entries[0].name, "abcdefghijklmno");
    EXPECT_EQ(assembler::FindLabel(state, "abcdefghijklmno"), 2);
}

// The hundredth label still fits. The extra one is refused after its statement has been counted,
// which leaves 100 entries but a counter of 101.
TEST_F(FirstPassTest, MoreThanAHundredLabelsFail) {
    std::string source;
    for (int i = 0; i < 100; ++i)
        source += "l" + std::to_string(i) + " DAT #0\n";
    Run(source);
    EXPECT_TRUE(state.ok);
    source += "extra DAT #0\n";
    Run(source);
    EXPECT_FALSE(state.ok);
    EXPECT_EQ(table.count, 100);
    EXPECT_EQ(state.instructionCounter, 101);
}

// An EQU text of 60 characters is stored cut to 50. The refused duplicate also clears state.ok and
// leaves the first entry's value at 0, not 3.
TEST(AddLabel, KeepsTheTableOnADuplicate) {
    assembler::AssemblyState state;
    const assembler::LabelTableState& table = state.labels;
    EXPECT_TRUE(assembler::AddLabel(state, "x", 0, std::string(60, '1'), true));
    EXPECT_EQ(table.entries[0].equText, std::string(50, '1'));
    EXPECT_TRUE(table.entries[0].isEqu);
    EXPECT_FALSE(assembler::AddLabel(state, "x", 3, "", false));
    EXPECT_FALSE(state.ok);
    EXPECT_EQ(table.count, 1);
    EXPECT_EQ(table.entries[0].value, 0);
}

}  // namespace
