// Defines given from outside the source: EQU texts replaced, names added, labels refused.
#include <gtest/gtest.h>

#include <vector>

#include "asm/assembler.h"
#include "asm/assembly_state.h"
#include "tests/asm/assemble_fixture.h"

namespace {

using asmtest::Assemble;
using asmtest::RecordNumbers;
using Defines = std::vector<assembler::Define>;

asmtest::AssemblyResult AssembleWith(const Defines& defines, const std::string& source,
                                     bool listing = false) {
    return Assemble(source, listing, "warrior", defines);
}

// One assembly that must succeed: the defines go in beside the source, and the outcome is compared
// in the form RecordNumbers gives.
struct DefineCase {
    const char* what;
    Defines defines;
    const char* source;
    const char* numbers;  // "code a b" per instruction line, then the closing line
};

// A define's text is evaluated where the name is used, not once when it is given. With p standing
// for the label t at instruction 2, the JMP at 3 gets 2 - 3 = -1 and the one at 4 gets 2 - 4 = -2.
// Texts may lead on to other names: a becomes b*2, b is 5, so the result is 10. A name is cut to
// 15 characters before it is matched, so abcdefghijklmnoXX replaces the EQU written with YY and
// gives 6 instead of 1.
const DefineCase defineCases[] = {
    {"replaces the EQU's text", {{"size", "3"}}, "size EQU 10\nDAT #size\n", "5 0 3\n255 1 1\n"},
    {"a name of its own", {{"n", "7"}}, "DAT #n\nDAT #n+1\n", "5 0 7\n5 0 8\n255 1 1\n"},
    {"naming a label, offset from where it is used",
     {{"p", "t"}},
     "DAT #0\nt DAT #0\nJMP p\nJMP p\n",
     "5 0 0\n5 0 0\n65 -1 0\n65 -2 0\n255 1 1\n"},
    {"naming an EQU of the source", {{"v", "k+1"}}, "k EQU 4\nDAT #v\n", "5 0 5\n255 1 1\n"},
    {"the EQU's text may name another define",
     {{"a", "b*2"}, {"b", "5"}},
     "a EQU 1\nDAT #a\n",
     "5 0 10\n255 1 1\n"},
    {"the later of two counts", {{"n", "1"}, {"n", "2"}}, "DAT #n\n", "5 0 2\n255 1 1\n"},
    {"case matters: another name",
     {{"Size", "3"}},
     "size EQU 10\nDAT #size\n",
     "5 0 10\n255 1 1\n"},
    {"a label of another case is no clash",
     {{"Loop", "1"}},
     "loop JMP loop\n",
     "65 0 0\n255 1 1\n"},
    {"the first 15 characters make the name",
     {{"abcdefghijklmnoXX", "6"}},
     "abcdefghijklmnoYY EQU 1\nDAT #abcdefghijklmno\n",
     "5 0 6\n255 1 1\n"},
    // The value reads as the text after EQU in a source line does.
    {"a blank ends the text as after EQU", {{"x", "2 * 3"}}, "DAT #x\n", "5 0 2\n255 1 1\n"},
    {"a comment", {{"x", "4 ; four"}}, "DAT #x\n", "5 0 4\n255 1 1\n"},
    {"a mode character is passed over", {{"x", "#9"}}, "DAT #x\n", "5 0 9\n255 1 1\n"},
    {"a name without its define is left out", {{"", "1"}}, "DAT #1\n", "5 0 1\n255 1 1\n"},
};

TEST(Defines, ValuesInTheAssembledFile) {
    for (const DefineCase& c : defineCases) {
        SCOPED_TRACE(c.what);
        asmtest::AssemblyResult result = AssembleWith(c.defines, c.source);
        EXPECT_TRUE(result.ok) << result.failure.reason;
        EXPECT_EQ(RecordNumbers(result.record), c.numbers);
    }
}

// A define changes an EQU's text but not the moment its name becomes known, which is when the
// second pass reaches its line. A use on an earlier line therefore fails as it would without the
// define.
TEST(Defines, AnEquKeepsItsPlaceAndItsLine) {
    // The replaced EQU still names nothing before its line...
    asmtest::AssemblyResult early = AssembleWith({{"size", "3"}}, "DAT #size\nsize EQU 10\n");
    EXPECT_FALSE(early.ok);
    EXPECT_EQ(early.failure.line, 1);
    EXPECT_EQ(early.failure.reason, "bad expression");
    // ...and the listing and the assembled file show the source as written.
    asmtest::AssemblyResult listed =
        AssembleWith({{"size", "3"}}, "size EQU 10\nDAT #size ; sized\n", true);
    // Both lines carry the number 1 because an EQU takes no instruction number.
    EXPECT_NE(listed.listing.find(" 1 : size EQU 10\n 1 : DAT #size ; sized\n"), std::string::npos)
        << listed.listing;
    // The assembled file ends its lines with "\r\n", the listing with "\n" alone.
    EXPECT_NE(listed.record.find("--> 1 : DAT #size ; sized\r\n"), std::string::npos);
}

// The first pass enters the labels start and last, the second pass begins by entering the defines
// d and e in the order given, and k follows only when its own line is reached. The input holds a
// pointer to the source, so the string has to outlive RunAssembly.
TEST(Defines, ANewNameIsEnteredAsTheFirstEquOfTheSecondPass) {
    const std::string source = "start DAT #0\nk EQU 1\nDAT #d\nlast DAT #e\n";
    assembler::AssemblyState state;
    assembler::BeginAssembly(state, asmtest::Input("w.red", &source, {{"d", "2"}, {"e", "3"}}));
    assembler::RunAssembly(state);
    const assembler::LabelTableState& table = state.labels;
    // Stops the test on a wrong count, since the loop below reads five entries.
    ASSERT_EQ(table.count, 5);
    const char* order[] = {"start", "last", "d", "e", "k"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(table.entries[i].name, order[i]);
        EXPECT_EQ(table.entries[i].isEqu, i >= 2);
    }
}

TEST(Defines, ADefineNamingALabelFailsTheAssembly) {
    struct {
        const char* source;
        int line;
        int column;
        const char* listed;  // the pass 1 line as listed
    } cases[] = {
        {"MOV 0, 1\n  loop JMP loop\n", 2, 3, " 2 :   loop JMP loop  <== define names a label\n"},
        {"; on its own line\nloop\nDAT #0\n", 2, 1, " 1 : loop  <== define names a label\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        asmtest::AssemblyResult result = AssembleWith({{"loop", "1"}}, c.source, true);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.failure.defineIsLabel);
        EXPECT_EQ(result.failure.word, "loop");
        EXPECT_EQ(result.failure.line, c.line);
        EXPECT_EQ(result.failure.column, c.column);
        EXPECT_EQ(result.failure.reason, "define names a label");
        EXPECT_NE(result.listing.find(std::string(c.listed) + "<==end of assemble\n"),
                  std::string::npos)
            << result.listing;
        // The first pass finds the clash, so no instruction is written, not even the MOV ahead of
        // the label in the first case; only the closing line remains.
        EXPECT_EQ(result.record, "255 1 1\r\n");
    }
    // Any other failure leaves the flag clear.
    EXPECT_FALSE(AssembleWith({{"n", "1"}}, "loop NOP\n").failure.defineIsLabel);
}

// The labels l0 to l99 fill the table's hundred places, so the first pass succeeds and the define
// is the entry that finds no room.
TEST(Defines, TakeTheirPlaceInTheLabelTable) {
    std::string source;
    for (int i = 0; i < 100; ++i)
        source += "l" + std::to_string(i) + " DAT #0\n";
    asmtest::AssemblyResult result = AssembleWith({{"extra", "1"}}, source);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failure.line, 0);  // no line of the source is at fault
    EXPECT_EQ(result.failure.reason, "too many labels");
}

// With no defines, or after they are taken back, or with one the source does not use, the
// listing and the assembled file are what they were.
TEST(Defines, LeaveTheListingAndTheFileAsTheyWereWhenUnused) {
    // The first source assembles; the second fails on the unknown name x and the third on the
    // repeated EQU, so that failing listings are compared as well.
    const char* sources[] = {
        "; demo\nstart   MOV  0, 1\nsize    EQU  3\n\tJMP  start, <size\n        END  start\n",
        "start   MOV  0, 1\n        DAT  #x\n",
        "x EQU 1\nDAT #x\nx EQU 2\nDAT #x\n",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        asmtest::AssemblyResult plain = Assemble(source, true);
        // The result is dropped on purpose: this run is here only so that anything it left behind
        // would show in the next one.
        AssembleWith({{"size", "99"}}, source, true);
        asmtest::AssemblyResult after = Assemble(source, true);
        EXPECT_EQ(after.listing, plain.listing);
        EXPECT_EQ(after.record, plain.record);
        asmtest::AssemblyResult unused = AssembleWith({{"unused", "1"}}, source, true);
        EXPECT_EQ(unused.listing, plain.listing);
        EXPECT_EQ(unused.record, plain.record);
        // Compared with the plain run rather than expected to be true, because two of the sources
        // fail.
        EXPECT_EQ(unused.ok, plain.ok);
    }
}

}  // namespace
