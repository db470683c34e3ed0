// What the assembly tells of mistakes that assemble or fail quietly otherwise: the defines it had
// no use for, the name a bad expression leaves undefined, the define whose value is at fault, and
// a warrior of no instructions. Both dialects, sources in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/assembler.h"

namespace {

using assembler::Define;
using assembler::Dialect;
using Defines = std::vector<Define>;
using Names = std::vector<std::string>;

// Checks what the assembler reports about mistakes that are easy to overlook, in both dialects.
// Tables pair a source and its defines with the expected report, and AssembleText turns each row
// into one in-memory assembly. Unused defines and the warning about an empty warrior belong to
// assemblies that succeed, while the undefined name and the define at fault are read from the
// failure of one that stopped. The remaining tests make sure that these reports leave the
// listing's texts alone, and that ReservedWordKind tells which words a define cannot use as its
// name.
assembler::AssemblyResult AssembleText(const std::string& source, const Defines& defines,
                                       Dialect dialect, bool listing = false) {
    assembler::AssemblyInput input;
    input.sourceName = "w.red";
    input.sourceText = &source;
    input.defines = defines;
    input.dialect = dialect;
    input.listing = listing;
    return assembler::Assemble(input);
}

struct UnusedCase {
    const char* what;
    Dialect dialect;
    Defines defines;
    const char* source;
    // The names as they were given, in the order given, not as cut to 15 characters.
    Names unused;
};

// A define counts as used when the source has an EQU of its name or when resolving an operand, END
// or FOR count reaches it, also through other texts: DAT #a with a as b*2 uses b too. Names are
// compared by their first 15 characters and with case, so abcdefghijklmnoX and abcdefghijklmnoY
// are one name, reported once in its first spelling, while Step does not match step.
const UnusedCase unusedCases[] = {
    {"a typo",
     Dialect::Korvex,
     {{"spacng", "4"}, {"step", "2"}},
     "step EQU 1\nDAT #step\n",
     {"spacng"}},
    {"an EQU of the name counts, used or not",
     Dialect::Korvex,
     {{"size", "3"}},
     "size EQU 10\nDAT #0\n",
     {}},
    {"named by an operand", Dialect::Korvex, {{"n", "7"}}, "DAT #n\n", {}},
    {"named by END", Dialect::Korvex, {{"go", "1"}}, "DAT #0\nDAT #0\nEND go\n", {}},
    {"named through another define's text",
     Dialect::Korvex,
     {{"a", "b*2"}, {"b", "5"}},
     "DAT #a\n",
     {}},
    {"named through an EQU of the source", Dialect::Korvex, {{"b", "5"}}, "a EQU b\nDAT #a\n", {}},
    {"a comment is no use", Dialect::Korvex, {{"n", "1"}}, "DAT #0 ; n\n", {"n"}},
    {"case matters", Dialect::Korvex, {{"Step", "1"}}, "step EQU 1\nDAT #step\n", {"Step"}},
    {"given twice, said once as first given",
     Dialect::Korvex,
     {{"abcdefghijklmnoX", "1"}, {"abcdefghijklmnoY", "2"}},
     "DAT #0\n",
     {"abcdefghijklmnoX"}},
    {"the first 15 characters name it",
     Dialect::Korvex,
     {{"abcdefghijklmnoXX", "6"}},
     "DAT #abcdefghijklmno\n",
     {}},
    {"in the order given", Dialect::Korvex, {{"z", "1"}, {"y", "2"}}, "DAT #0\n", {"z", "y"}},
    {"pmars: a typo",
     Dialect::Pmars,
     {{"spacng", "4"}, {"step", "2"}},
     "step EQU 1\nDAT #step\n",
     {"spacng"}},
    {"pmars: an EQU of the name", Dialect::Pmars, {{"size", "3"}}, "size EQU 10\nDAT #0\n", {}},
    {"pmars: named by END", Dialect::Pmars, {{"go", "1"}}, "DAT #0\nDAT #0\nEND go\n", {}},
    {"pmars: through an EQU's text", Dialect::Pmars, {{"b", "5"}}, "a EQU b\nDAT #a\n", {}},
    {"pmars: a FOR count", Dialect::Pmars, {{"n", "2"}}, "FOR n\nDAT #0\nROF\n", {}},
    {"pmars: a comment is no use", Dialect::Pmars, {{"n", "1"}}, "DAT #0 ; n\n", {"n"}},
};

TEST(Traps, DefinesTheSourceHasNoUseFor) {
    for (const UnusedCase& c : unusedCases) {
        SCOPED_TRACE(c.what);
        const assembler::AssemblyResult result = AssembleText(c.source, c.defines, c.dialect);
        // Success has to be settled first: a failed assembly reports no unused defines, so the
        // rows that expect none would pass for the wrong reason.
        ASSERT_TRUE(result.ok) << result.failure.reason;
        EXPECT_EQ(result.unusedDefines, c.unused);
    }
    // A failed assembly stopped before it saw the whole source: it tells of none.
    EXPECT_TRUE(
        AssembleText("DAT #bmb\nDAT #n\n", {{"n", "1"}}, Dialect::Korvex).unusedDefines.empty());
}

// One failing assembly with the place and cause expected from it. Both undefinedName and define
// are empty when they do not apply, and they are independent: a define can be at fault with or
// without an undefined name.
struct BadExpressionCase {
    const char* what;
    Dialect dialect;
    Defines defines;
    const char* source;
    int line;
    const char* reason;
    // Stays empty in the Pmars rows, where the reason itself holds the name, as in "undefined name
    // 'abc'".
    const char* undefinedName;
    const char* define;  // "NAME=VALUE" at fault, or ""
};

const BadExpressionCase badExpressionCases[] = {
    {"a name of no label",
     Dialect::Korvex,
     {},
     "start ADD #4, bmb\n",
     1,
     "bad expression",
     "bmb",
     ""},
    {"the whole name",
     Dialect::Korvex,
     {},
     "DAT #0\nDAT #loop_2+1\n",
     2,
     "bad expression",
     "loop_2",
     ""},
    {"through an EQU's text",
     Dialect::Korvex,
     {},
     "x EQU bmb\nDAT #x\n",
     2,
     "bad expression",
     "bmb",
     ""},
    {"no name: the syntax", Dialect::Korvex, {}, "DAT #4+\n", 1, "bad expression", "", ""},
    {"no name: an EQU of itself",
     Dialect::Korvex,
     {},
     "x EQU x+1\nDAT #x\n",
     2,
     "bad expression",
     "",
     ""},
    {"a define's value names nothing",
     Dialect::Korvex,
     {{"step", "abc"}},
     "ADD #step, 1\n",
     1,
     "bad expression",
     "abc",
     "step=abc"},
    {"a define's value is no expression",
     Dialect::Korvex,
     {{"step", "4+"}},
     "ADD #step, 1\n",
     1,
     "bad expression",
     "",
     "step=4+"},
    {"the define replaces the source's EQU",
     Dialect::Korvex,
     {{"step", "abc"}},
     "step EQU 2\nADD #step, 1\n",
     2,
     "bad expression",
     "abc",
     "step=abc"},
    {"the source's EQU that a define names is at fault",
     Dialect::Korvex,
     {{"v", "k+1"}},
     "k EQU bmb\nDAT #v\n",
     2,
     "bad expression",
     "bmb",
     ""},
    {"the operand is at fault, not the define",
     Dialect::Korvex,
     {{"step", "4"}},
     "DAT #step+\n",
     1,
     "bad expression",
     "",
     ""},
    {"pmars: a define's value names nothing",
     Dialect::Pmars,
     {{"step", "abc"}},
     "ADD #step, 1\n",
     1,
     "undefined name 'abc'",
     "",
     "step=abc"},
    {"pmars: a define's division by zero",
     Dialect::Pmars,
     {{"step", "1/0"}},
     "ADD #step, 1\n",
     1,
     "division by zero",
     "",
     "step=1/0"},
    {"pmars: the source's EQU at fault",
     Dialect::Pmars,
     {{"v", "k"}},
     "k EQU bmb\nDAT #v\n",
     2,
     "undefined name 'bmb'",
     "",
     ""},
};

TEST(Traps, ABadExpressionNamesWhatIsUndefinedAndTheDefineAtFault) {
    for (const BadExpressionCase& c : badExpressionCases) {
        SCOPED_TRACE(c.what);
        const assembler::AssemblyResult result = AssembleText(c.source, c.defines, c.dialect);
        // The fields of failure mean something only after a failed assembly, so a success ends the
        // test here.
        ASSERT_FALSE(result.ok);
        EXPECT_EQ(result.failure.line, c.line);
        EXPECT_EQ(result.failure.reason, c.reason);
        EXPECT_EQ(result.failure.undefinedName, c.undefinedName);
        EXPECT_EQ(result.failure.define, c.define);
    }
}

TEST(Traps, TheListingKeepsItsTexts) {
    // The failure's new fields are the result's: the listing says what it always said.
    const assembler::AssemblyResult result =
        AssembleText("start ADD #4, bmb\n", {}, Dialect::Korvex, true);
    // The lines are joined because the expected text runs over three of them: the instruction with
    // its reason, the expression with a blank on either side, and the caret under the first letter
    // of bmb.
    std::string listing;
    for (const std::string& line : result.listing)
        listing += line + "\n";
    EXPECT_NE(listing.find("ADD   #    4 bmb   <== bad expression\n bmb \n ^\n"), std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("not defined"), std::string::npos) << listing;
}

TEST(Traps, AWarriorOfNoInstructions) {
    for (Dialect dialect : {Dialect::Korvex, Dialect::Pmars}) {
        SCOPED_TRACE(assembler::DialectName(dialect));
        // Three ways to have no instructions: an empty text, a comment alone, and directives that
        // produce none.
        for (const char* source : {"", "; nothing\n", "x EQU 4\nEND\n"}) {
            SCOPED_TRACE(source);
            const assembler::AssemblyResult result = AssembleText(source, {}, dialect, true);
            ASSERT_TRUE(result.ok) << result.failure.reason;
            ASSERT_EQ(result.warnings.size(), 1u);
            // No single line is to blame, so the line is 0, which no source line has, as they
            // count from 1.
            EXPECT_EQ(result.warnings[0].line, 0);
            EXPECT_EQ(result.warnings[0].text, "the warrior has no instructions");
            // The own dialect's listing and assembled file are as they were.
            if (dialect == Dialect::Korvex) {
                // The warning is found only in result.warnings here; the listing must not mention
                // it.
                for (const std::string& line : result.listing)
                    EXPECT_EQ(line.find("warning"), std::string::npos) << line;
                // Without instructions the record is just its closing line, with the start still
                // at 1.
                EXPECT_EQ(assembler::RecordText(result), "255 1 1\r\n");
            }
        }
        // One instruction is enough for the warning to go, even a plain DAT.
        EXPECT_TRUE(AssembleText("DAT #0\n", {}, dialect).warnings.empty());
    }
}

TEST(Traps, WordsADefineCannotName) {
    // Case does not matter for reserved words, so spl and Equ are refused as well. The dialects
    // differ: FOR, ROF, ORG, PIN, MUL and NOP are reserved only in Pmars and are free names in
    // Korvex. Only whole words count, which leaves DATA free although it begins with DAT.
    struct {
        const char* name;
        const char* korvex;  // the kind, or nullptr for a name
        const char* pmars;
    } cases[] = {
        {"DAT", "an opcode", "an opcode"},
        {"spl", "an opcode", "an opcode"},
        {"Equ", "a directive", "a directive"},
        {"END", "a directive", "a directive"},
        {"FOR", nullptr, "a directive"},
        {"rof", nullptr, "a directive"},
        {"ORG", nullptr, "a directive"},
        {"PIN", nullptr, "a directive"},
        {"MUL", nullptr, "an opcode"},
        {"nop", nullptr, "an opcode"},
        {"DATA", nullptr, nullptr},
        {"x", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const char* korvex = assembler::ReservedWordKind(c.name, Dialect::Korvex);
        const char* pmars = assembler::ReservedWordKind(c.name, Dialect::Pmars);
        // A null pointer cannot be made into a std::string, so "-" stands for it on both sides.
        // Comparing strings also compares the text, where two const char pointers would compare
        // addresses.
        EXPECT_EQ(std::string(korvex ? korvex : "-"), std::string(c.korvex ? c.korvex : "-"));
        EXPECT_EQ(std::string(pmars ? pmars : "-"), std::string(c.pmars ? c.pmars : "-"));
    }
}

}  // namespace
