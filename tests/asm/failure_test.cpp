// LastFailure: the line, the column and the reason of an assembly's first error.
#include <gtest/gtest.h>

#include "asm/assembler.h"
#include "tests/asm/assemble_fixture.h"

namespace {

using asmtest::Assemble;

struct FailureCase {
    const char* source;
    int line;
    int column;
    const char* reason;
};

const FailureCase failureCases[] = {
    // first pass
    {"MOV 0, 1\nloop NOP\nDAT #0\n", 2, 6, "bad opcode"},
    {"MOV 0, 1\nMOVE x, 1\n", 2, 6, "bad opcode"},  // a misspelt opcode reads as a label
    {"a DAT #0\n\n  a DAT #1\n", 3, 3, "label alredy exists"},
    {"a DAT #0\na\n", 2, 1, "label alredy exists"},
    // second pass: lines counted again from the first, comments and blank lines included
    {"x EQU 1\nDAT #x\n\tx EQU 2\n", 3, 2, "label alredy exists"},
    {"; c\n\nMOV 0, #1\n", 3, 8, "bad addressing mode"},
    {"DAT 5\n", 1, 5, "bad addressing mode"},
    {"JMP #1\n", 1, 5, "bad addressing mode"},
    // a bad expression: the caret's column when no name was replaced, else the text's start
    {"start MOV 0, 1\n        DAT  #x\n", 2, 15, "bad expression"},
    {"MOV 0, 1+y\n", 1, 10, "bad expression"},
    {"MOV (1+2, 0\n", 1, 9, "bad expression"},
    {"top     JMP  (top+1, 0\n", 1, 14, "bad expression"},
    {"x EQU x+1\nDAT #x\n", 2, 6, "bad expression"},
    {"MOV 0, 1\nMOV 0, 1\nEND 1/0\n", 3, 8, "bad expression"},  // just after the text
    {"MOV 2147483648, 0\n", 1, 5, "bad expression"},
};

TEST(LastFailure, LineColumnAndReasonOfTheFirstError) {
    for (const FailureCase& c : failureCases) {
        SCOPED_TRACE(c.source);
        for (bool listing : {false, true}) {
            asmtest::AssemblyResult result = Assemble(c.source, listing);
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.failure.line, c.line);
            EXPECT_EQ(result.failure.column, c.column);
            EXPECT_EQ(result.failure.reason, c.reason);
            EXPECT_FALSE(result.failure.defineIsLabel);
            // The reason is the listing's own text.
            if (listing) {
                EXPECT_NE(result.listing.find(std::string("<== ") + c.reason), std::string::npos)
                    << result.listing;
            }
        }
    }
}

TEST(LastFailure, TooManyLabels) {
    std::string source = "; labels\n";
    for (int i = 0; i <= 100; ++i)
        source += " l" + std::to_string(i) + " DAT #0\n";
    asmtest::AssemblyResult result = Assemble(source);
    EXPECT_EQ(result.failure.line, 102);
    EXPECT_EQ(result.failure.column, 2);
    EXPECT_EQ(result.failure.reason, "too many labels");
}

TEST(LastFailure, ClearedByTheNextAssembly) {
    ASSERT_FALSE(Assemble("MOV 0, #1\n").ok);
    asmtest::AssemblyResult result = Assemble("MOV 0, 1\n");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.failure.line, 0);
    EXPECT_EQ(result.failure.column, 0);
    EXPECT_EQ(result.failure.reason, "");
}

}  // namespace
