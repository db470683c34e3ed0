// Operand values, the start from END and the addressing-mode checks of the second pass.
#include <gtest/gtest.h>

#include "asm/assembly_state.h"
#include "tests/asm/assemble_fixture.h"

namespace {

using asmtest::Assemble;
using asmtest::RecordNumbers;

struct ValueCase {
    const char* source;
    const char* numbers;  // "code a b" per instruction line, then the closing line
};

const ValueCase valueCases[] = {
    // label offsets: backward, forward, on the referring line itself
    {"loop MOV 0, 1\nADD #1, 2\nSUB 1, 2\nJMP loop\n",
     "16 0 1\n36 1 2\n48 1 2\n65 -3 0\n255 1 1\n"},
    {"JMP next\nDAT #0\nnext DAT #1\n", "65 2 0\n5 0 0\n5 0 1\n255 1 1\n"},
    {"here JMP here\n", "65 0 0\n255 1 1\n"},
    // EQU texts, inserted in parentheses and resolved where they are used
    {"size EQU 10\nDAT #size\n", "5 0 10\n255 1 1\n"},
    {"target DAT #0\nDAT #0\nDAT #0\nptr EQU target\nDAT #0\nJMP ptr\n",
     "5 0 0\n5 0 0\n5 0 0\n5 0 0\n65 -4 0\n255 1 1\n"},
    {"x EQU 2*3\ny EQU x+1\nDAT #y*2\n", "5 0 14\n255 1 1\n"},
    {"x EQU 2 * 3\nDAT #x\n", "5 0 2\n255 1 1\n"},
    // rounding half to even, and the 16-bit cut of a 32-bit value
    {"MOV 7/2, 0\nMOV 5/2, 0\nMOV -5/2, 0\nMOV 2.6, -2.6\n",
     "16 4 0\n16 2 0\n16 -2 0\n16 3 -3\n255 1 1\n"},
    {"DAT #40000, #-40000\nDAT #65536, #32767\nDAT #2147483647, #-32768\n",
     "5 -25536 25536\n5 0 32767\n5 -1 -32768\n255 1 1\n"},
    // the start from END
    {"DAT #0\nstart MOV 0, 1\nDAT #0\nEND start\n", "5 0 0\n16 0 1\n5 0 0\n255 2 2\n"},
    {"MOV 0, 1\nEND 0\n", "16 0 1\n255 2 2\n"},
    {"MOV 0, 1\nMOV 0, 1\nEND\n", "16 0 1\n16 0 1\n255 1 1\n"},
    {"a DAT #0\nEND b\nb MOV 0, 1\n", "5 0 0\n16 0 1\n255 3 3\n"},  // END takes a slot
    // modes in the instruction byte
    {"MOV #1, 2\nMOV @1, <2\nDAT <3\nDAT <1, #2\nSPL @0\nJMZ 0, #0\n",
     "20 1 2\n27 1 2\n7 0 3\n13 1 2\n169 0 0\n81 0 0\n255 1 1\n"},
    // nothing but comments, labels and EQU
    {"; nothing\nlonely\nx EQU 4\n", "255 1 1\n"},
};

TEST(SecondPass, OperandValuesAndStart) {
    for (const ValueCase& c : valueCases) {
        SCOPED_TRACE(c.source);
        asmtest::AssemblyResult result = Assemble(c.source);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(RecordNumbers(result.record), c.numbers);
    }
}

TEST(SecondPass, LineCountCountsSlotsOrStopsAtTheError) {
    EXPECT_EQ(Assemble("MOV 0, 1\n\nx EQU 1\nEND\nDAT #0\n").lineCount, 3);
    EXPECT_EQ(Assemble("MOV 0, 1\nMOV 0, 1\nMOV #0, #0\nMOV 0, 1\n").lineCount, 3);
}

struct FailureCase {
    const char* source;
    const char* numbers;  // what the file holds after the failure
};

TEST(SecondPass, StopsAtTheFirstBadOperand) {
    const FailureCase cases[] = {
        {"MOV 0, 1\nMOV #1, #2\nMOV 0, 1\n", "16 0 1\n255 1 1\n"},
        {"JMP #1\n", "255 1 1\n"},
        {"SPL #0\n", "255 1 1\n"},
        {"DAT 5\n", "255 1 1\n"},
        {"DAT @1, #1\n", "255 1 1\n"},
        {"CMP 0, #1\n", "255 1 1\n"},
        {"DAT #size\nsize EQU 10\n", "255 1 1\n"},  // an EQU name exists from its line on
        {"MOV sin(1), 0\n", "255 1 1\n"},
        {"x DAT #0\nMOV x(1), 0\n", "5 0 0\n255 1 1\n"},
        {"MOV 1e3, 0\n", "255 1 1\n"},
        {"MOV 1/0, 0\n", "255 1 1\n"},
        {"MOV (1+2, 0\n", "255 1 1\n"},
        {"x EQU 1\nx EQU 2\n", "255 1 1\n"},
        {"x DAT #0\nx EQU 2\n", "5 0 0\n255 1 1\n"},
        {"END 1/0\n", "255 1 1\n"},
        {"MOV 2147483648, 0\n", "255 1 1\n"},  // beyond the 32-bit range
        {"MOV -2147483649, 0\n", "255 1 1\n"},
        {"MOV 10^30, 0\n", "255 1 1\n"},
        {"x EQU x+1\nDAT #x\n", "255 1 1\n"},  // EQU refers to itself
        {"a EQU b\nb EQU a\nDAT #a\n", "255 1 1\n"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.source);
        asmtest::AssemblyResult result = Assemble(c.source);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(RecordNumbers(result.record), c.numbers);
        EXPECT_EQ(result.listing, "");
    }
}

TEST(SecondPass, AcceptsTheModesTheTablesAllow) {
    for (const char* source :
         {"DAT #5\n", "DAT <3\n", "MOV #1, 2\n", "JMP 1, #1\n", "SLT #1, @2\n", "DJN <1, #0\n"}) {
        EXPECT_TRUE(Assemble(source).ok) << source;
    }
}

TEST(SubstituteLabels, ReplacesWholeNamesOnly) {
    assembler::AssemblyState state;
    assembler::AddLabel(state, "a", 5, "", false);
    assembler::AddLabel(state, "big", 1, "", false);
    assembler::AddLabel(state, "k", 0, "a+1", true);
    state.instructionCounter = 3;
    struct {
        const char* text;
        const char* substituted;
    } cases[] = {
        {" a ", " 2 "},       {" big ", " (-2) "},
        {" k ", " (2+1) "},   {" ab ", " ab "},  // followed by a letter
        {" a1 ", " a1 "},                        // by a digit
        {" a(2) ", " a(2) "},                    // by a parenthesis
        {" ba+a ", " ba+a "},                    // only the first occurrence is looked at
        {" 2a ", " 22 "},     {" a+a ", " 2+2 "},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_TRUE(assembler::SubstituteLabels(state, text)) << c.text;
        EXPECT_EQ(text, c.substituted) << c.text;
    }
}

TEST(SubstituteLabels, StopsOnSelfReference) {
    assembler::AssemblyState state;
    assembler::AddLabel(state, "e", 0, "f", true);
    assembler::AddLabel(state, "f", 0, "e", true);
    state.instructionCounter = 1;
    std::string text = " e ";
    EXPECT_FALSE(assembler::SubstituteLabels(state, text));
    EXPECT_LE(text.size(), static_cast<size_t>(assembler::MaxSubstitutedLength));
}

TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour) {
    const double cases[][2] = {{2.5, 2},    {3.5, 4},  {-2.5, -2},      {-3.5, -4},
                               {0.5, 0},    {-0.5, 0}, {2.49, 2},       {2.51, 3},
                               {-2.51, -3}, {7, 7},    {1e9 + 0.5, 1e9}};
    for (const auto& c : cases)
        EXPECT_EQ(assembler::RoundHalfEven(c[0]), c[1]) << c[0];
}

}  // namespace
