// The pmars dialect rule by rule: small sources in memory, each with the program it must give
// (instructions as "OPC mA, mB" with signed values, the start, the warnings), or the failure it
// must give (line, column, reason). Where pmars accepts a source and the dialect reads it as pmars
// does, the expectation is checked against pmars too; where the dialect gives an error in place of
// a quirk of pmars, the dialect's rule holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/assembler.h"
#include "tests/asm/pmars_oracle.h"

namespace {

using assembler::RunValues;

// Assembles a source held in memory, with no file involved; warrior.red is only a name. Values
// left out of run keep the defaults of RunValues, and the result is returned as it is, so a caller
// checks ok before it relies on the program.
assembler::AssemblyResult AssemblePmars(const std::string& source, const RunValues& run = {}) {
    assembler::AssemblyInput input;
    input.sourceName = "warrior.red";
    // Only the address is stored, so the string must live until Assemble returns. A temporary made
    // from a string literal in the caller's argument does, because it lasts to the end of the full
    // calling expression.
    input.sourceText = &source;
    input.dialect = assembler::Dialect::Pmars;
    input.run = run;
    return assembler::Assemble(input);
}

// Puts the place and the reason of a failure in one line for the messages of the checks. It reads
// the failure whether or not ok is false, so the text means something only for a failed assembly.
std::string FailureText(const assembler::AssemblyResult& result) {
    return "line " + std::to_string(result.failure.line) + " column " +
           std::to_string(result.failure.column) + ": " + result.failure.reason;
}

std::string WarningsText(const assembler::AssemblyResult& result) {
    std::string text;
    for (const auto& w : result.warnings)
        text += "  line " + std::to_string(w.line) + " column " + std::to_string(w.column) + ": " +
                w.text + "\n";
    return text;
}

// Each of `expected` (a part of a warning's text, with its line) is among the warnings, and
// every warning is one of them: a warning given more than once (a line dropped in each
// repetition) is one expectation.
void ExpectWarnings(const assembler::AssemblyResult& result,
                    const std::vector<std::pair<int, std::string>>& expected) {
    // The first direction: each expectation needs at least one warning that has both its line and
    // its text. The text is searched for as a part, so an expectation can leave out wording such
    // as the names or numbers around it.
    for (const auto& [line, part] : expected) {
        bool found = false;
        for (const auto& w : result.warnings)
            found |= w.line == line && w.text.find(part) != std::string::npos;
        EXPECT_TRUE(found) << "no warning \"" << part << "\" on line " << line << "; warnings:\n"
                           << WarningsText(result);
    }
    for (const auto& w : result.warnings) {
        bool known = false;
        for (const auto& [line, part] : expected)
            known |= w.line == line && w.text.find(part) != std::string::npos;
        EXPECT_TRUE(known) << "unexpected warning on line " << w.line << ": " << w.text;
    }
}

// One accepted source with all that is checked about its result. The cases are filled in by
// position, so a case that sets a late member has to spell out the ones before it: a run of 800
// cells is written as 1, {}, true, Core(800). A new member belongs at the end, with a default, or
// the existing cases change their meaning.
struct ProgramCase {
    const char* what;
    const char* source;
    // Values are written signed around zero: in a core of 8000 cells the value 7999 appears as -1.
    // A label operand is the distance from the instruction that uses it, so a jump at index 3 to
    // index 1 reads JMP $-2, $0.
    const char* program;  // pmarstest::ProgramText's form
    int start = 1;        // 1-based
    // The warnings: a part of each one's text, with its line.
    std::vector<std::pair<int, std::string>> warnings = {};
    // pmars reads the same program from this source (checked by running it).
    bool asPmars = true;
    // The default run is the one the cases without a run rely on: 8000 cells, 800 processes, 80000
    // cycles and one round, as the expected values of CORESIZE, MAXPROCESSES, MAXCYCLES and ROUNDS
    // show.
    RunValues run = {};
};

// Changes the core size alone; processes, cycles and rounds keep their defaults. A case that needs
// those as well writes out a whole RunValues.
RunValues Core(int coreSize) {
    RunValues run;
    run.coreSize = coreSize;
    return run;
}

// Shared by the test of the dialect and the comparison with pmars, so both judge the same
// expectations. The table is built at the first call and stays for the rest of the run, which
// makes the returned reference safe to keep. In a count such as -a, a label is measured from the
// next instruction: with a at index 0 and two instructions read, a is -2 and the block is repeated
// twice.
const std::vector<ProgramCase>& ProgramCases() {
    // Some expected values need working out. For 10-2*3+1 the run after the minus is taken first,
    // 10-(6+1) = 3, and 10-2*3-1 is 10-(6-1) = 5. 425897 is 53*8000+1897 and so gives 1897, but
    // with 800 cells it is 532*800+297 and gives 297. 4294967297 leaves 7297, above half the core,
    // and is shown as 7297-8000 = -703. In the multi-line EQU, the use "two, 5" joins its rest to
    // the last line, jmp -1, which becomes JMP $-1, $5.
    static const std::vector<ProgramCase> cases = {
        // --- FOR/ROF: counters, nesting, & labels, FOR 0, conditional blocks ---
        {"the counter takes 1..count", "i for 3\ndat #i, #i*2\nrof\n",
         "DAT #1, #2 | DAT #2, #4 | DAT #3, #6"},
        {"FOR without a counter", "for 2\nmov 0, 1\nrof\n", "MOV $0, $1 | MOV $0, $1"},
        {"the last pending label is the counter, the others name the first instruction",
         "a b for 2\nmov #b, 1\nrof\njmp a\n", "MOV #1, $1 | MOV #2, $1 | JMP $-2, $0"},
        {"labels pending before FOR name the first instruction after it, not a later EQU",
         "p\nc for 0\nrof\ne equ 3\ndat #0, #p\ndat #0, #e\n", "DAT #0, #0 | DAT #0, #3"},
        {"labels pending before an expanded FOR block too",
         "dat #0\np\nc for 1\nrof\ne equ 3\ndat #0, #p\ndat #0, #e\n",
         "DAT #0, #0 | DAT #0, #0 | DAT #0, #3"},
        {"a label pending from before an outer FOR is no inner counter",
         "p\nc for 1\nfor 2\ndat #0, #p\nrof\nrof\njmp p\n",
         "DAT #0, #0 | DAT #0, #-1 | JMP $-2, $0"},
        {"a label-only line before FOR gives the counter", "x\nfor 2\ndat #x\nrof\n",
         "DAT #0, #1 | DAT #0, #2"},
        {"the count is an expression", "n for 1+1*2\ndat #n\nrof\n",
         "DAT #0, #1 | DAT #0, #2 | DAT #0, #3"},
        {"a count from a label is relative to the next instruction",
         "a dat #0\ndat #0\ni for -a\nmov 0, 1\nrof\n",
         "DAT #0, #0 | DAT #0, #0 | MOV $0, $1 | MOV $0, $1"},
        {"nested blocks, the inner expanded in every outer repetition",
         "i for 2\nj for 2\ndat #i, #j\nrof\nrof\n",
         "DAT #1, #1 | DAT #1, #2 | DAT #2, #1 | DAT #2, #2"},
        {"an inner count from the outer counter", "i for 3\nj for i\ndat #i, #j\nrof\nrof\n",
         "DAT #1, #1 | DAT #2, #1 | DAT #2, #2 | DAT #3, #1 | DAT #3, #2 | DAT #3, #3"},
        {"& appends the counter as two digits", "i for 2\nx&i dat #i\nrof\njmp x01\njmp x02\n",
         "DAT #0, #1 | DAT #0, #2 | JMP $-2, $0 | JMP $-2, $0"},
        {"& from 10 on", "i for 10\nx&i dat #i\nrof\njmp x10, x09\n",
         "DAT #0, #1 | DAT #0, #2 | DAT #0, #3 | DAT #0, #4 | DAT #0, #5 | DAT #0, #6 | "
         "DAT #0, #7 | DAT #0, #8 | DAT #0, #9 | DAT #0, #10 | JMP $-1, $-2"},
        {"& chains", "i for 2\nj for 2\nx&i&j dat #i, #j\nrof\nrof\njmp x0201\n",
         "DAT #1, #1 | DAT #1, #2 | DAT #2, #1 | DAT #2, #2 | JMP $-2, $0"},
        {"& in a reference inside the block", "i for 2\nx&i dat #i\njmp x&i\nrof\n",
         "DAT #0, #1 | JMP $-1, $0 | DAT #0, #2 | JMP $-1, $0"},
        {"a forward reference to an & label", "jmp x02\ni for 2\nx&i dat #i\nrof\n",
         "JMP $2, $0 | DAT #0, #1 | DAT #0, #2"},
        {"FOR 0 skips its lines unchecked", "for 0\nthis is ??? not Redcode\nrof\ndat #1\n",
         "DAT #0, #1"},
        {"FOR 0 counts nested blocks for the matching ROF",
         "for 0\nfor 3\nmov 0, 1\nrof\nmov 0, 1\nrof\ndat #1\n", "DAT #0, #1"},
        {"a labelled FOR with a colon in a skipped block is counted too",
         "for 0\nx: for 0\nrof\nrof\ndat #1\n",
         "DAT #0, #1",
         1,
         {},
         false},
        {"a negative count skips too", "for 2-5\nmov 0, 1\nrof\ndat #1\n", "DAT #0, #1"},
        {"nothing in a skipped block takes effect: label, END, ;assert",
         "for 0\nx dat #1\n;assert 0\nend\nrof\nx dat #2\n", "DAT #0, #2"},
        {"FOR CORESIZE==8000 keeps its block once, FOR CORESIZE==800 drops it",
         "for CORESIZE==8000\ndat #1\nrof\nfor CORESIZE==800\ndat #2\nrof\n", "DAT #0, #1"},
        {"the conditional blocks with 800 cells",
         "for CORESIZE==8000\ndat #1\nrof\nfor CORESIZE==800\ndat #2\nrof\n",
         "DAT #0, #2",
         1,
         {},
         true,
         Core(800)},
        {"a plain label in a repeated body: one DAT, three MOVs, the repetitions dropped",
         "i for 3\nx dat #i, #0\nmov 0, 1\nrof\njmp x\n",
         "DAT #1, #0 | MOV $0, $1 | MOV $0, $1 | MOV $0, $1 | JMP $-4, $0",
         1,
         {{2, "line dropped: 'x' is defined already"}}},

        // --- EQU: text without parentheses, multi-line, forward, nested ---
        {"EQU text is put in place without parentheses", "x equ 1+2\ndat #x*2, #2*x\n",
         "DAT #5, #4"},
        {"parentheses written in the text stay", "x equ (1+2)\ndat #x*2\n", "DAT #0, #6"},
        {"an EQU text may hold an opcode, modes and a comma", "d equ spl 0, 1\nd\n", "SPL $0, $1"},
        {"an EQU text may hold a mode", "m equ #5\nmov m, 1\n", "MOV #5, $1"},
        {"labels in the text are relative to the using instruction",
         "here equ top\ntop dat #0\njmp here\njmp here\n",
         "DAT #0, #0 | JMP $-1, $0 | JMP $-2, $0"},
        {"nested EQUs", "a equ b+1\nb equ 2\ndat #a*3\n", "DAT #0, #5"},
        {"a multi-line EQU at a line's start, its last line joined with the rest",
         "two equ mov 0, 1\n equ jmp -1\ntwo\ndat #3\ntwo, 5\n",
         "MOV $0, $1 | JMP $-1, $0 | DAT #0, #3 | MOV $0, $1 | JMP $-1, $5"},
        {"a forward EQU", "dat #fw, #fw*2\njmp fw\nfw equ 3+1\n", "DAT #4, #5 | JMP $4, $0"},
        {"a forward use of a multi-line EQU takes its first line", "dat #fw\nfw equ 3+1\n equ 5\n",
         "DAT #0, #4"},
        {"an EQU in a FOR body: defined once, its text read at each use",
         "i for 3\nk equ i*10\ndat #k\nrof\n",
         "DAT #0, #10 | DAT #0, #20 | DAT #0, #30",
         1,
         {{2, "line dropped: 'k' is defined already"}}},
        {"an & EQU in a FOR body, one name per repetition",
         "i for 2\nv&i equ i+100\ndat #v&i\nrof\n", "DAT #0, #101 | DAT #0, #102"},

        // --- CURLINE and predefined names ---
        {"CURLINE counts the instructions before", "dat #CURLINE\ndat #CURLINE\njmp -CURLINE\n",
         "DAT #0, #0 | DAT #0, #1 | JMP $-2, $0"},
        {"CURLINE in a FOR count and body",
         "dat #0\ndat #0\ni for CURLINE\ndat #CURLINE, #i\nrof\n",
         "DAT #0, #0 | DAT #0, #0 | DAT #2, #1 | DAT #3, #2"},
        {"the predefined names of the run",
         "dat #CORESIZE/10, #MAXPROCESSES\ndat #MAXCYCLES/100, #MAXLENGTH\n"
         "dat #MINDISTANCE, #VERSION\ndat #PSPACESIZE, #CORESIZE-1\n",
         "DAT #800, #800 | DAT #800, #100 | DAT #100, #92 | DAT #500, #-1"},
        {"WARRIORS is 2, ROUNDS the battles per pair",
         "dat #WARRIORS, #ROUNDS\n",
         "DAT #2, #1",
         1,
         {},
         false},
        {"CORESIZE and the reduction follow the run's core size",
         "dat #CORESIZE/10, #-1\ndat #425897, #PSPACESIZE\n",
         "DAT #80, #-1 | DAT #297, #50",
         1,
         {},
         true,
         Core(800)},
        {"MAXPROCESSES, MAXCYCLES and ROUNDS follow the run",
         "dat #MAXPROCESSES, #MAXCYCLES\ndat #ROUNDS, #0\n",
         "DAT #64, #1000 | DAT #3, #0",
         1,
         {},
         false,
         RunValues{8000, 64, 1000, 3}},
        {"coresize in lower case is an ordinary label", "coresize dat #0\njmp coresize\n",
         "DAT #0, #0 | JMP $-1, $0"},
        {"a source's own definition of a predefined name wins",
         "CORESIZE equ 800\ndat #CORESIZE\n",
         "DAT #0, #800",
         1,
         {},
         false},

        // --- ;assert ---
        {";assert that holds, in any case, blanks after ';'",
         ";assert CORESIZE==8000\n;ASSERT 1\n;  assert MAXLENGTH >= 100\ndat #1\n", "DAT #0, #1"},
        {";assert in a repeated block, once per repetition", "i for 2\n;assert i<=2\ndat #i\nrof\n",
         "DAT #0, #1 | DAT #0, #2"},
        {";assert that cannot be evaluated: a warning",
         ";assert (1\ndat #1\n",
         "DAT #0, #1",
         1,
         {{1, ";assert"}}},

        // --- comma-only operands, glued opcodes ---
        {"blanks only separate tokens", "dat # 0\njmp 1 + 2\nspl @ 3\nmov < 1 , @ 2\n",
         "DAT #0, #0 | JMP $3, $0 | SPL @3, $0 | MOV <1, @2"},
        {"operands without blanks", "mov 0,1\nadd #-1,-1\n", "MOV $0, $1 | ADD #-1, $-1"},
        {"a glued operand", "jmp-2, 0\n", "JMP $-2, $0"},
        {"a glued operand ending the only line", "dat#9\n", "DAT #0, #9"},
        {"a glued operand ending its line after a longer glued one: the intended meaning",
         "mov#1,2\njmp-2\n",
         "MOV #1, $2 | JMP $-2, $0",
         1,
         {},
         false},

        // --- missing B operands, modes ---
        {"DAT x is DAT #0, x; JMP x and SPL x get $0", "dat #5\ndat <5\njmp 1\nspl @1\njmp <1\n",
         "DAT #0, #5 | DAT #0, <5 | JMP $1, $0 | SPL @1, $0 | JMP <1, $0"},
        {"SLT takes an immediate B", "x slt x, #10\n", "SLT $0, #10"},
        {"the < mode", "dat <1, <2\nmov <1, <2\ndjn 0, <1\ncmp #1, <2\n",
         "DAT <1, <2 | MOV <1, <2 | DJN $0, <1 | CMP #1, <2"},

        // --- labels ---
        {"a colon directly after a label", "a: mov 0, 1\nb:\nc: jmp a, b\n",
         "MOV $0, $1 | JMP $-1, $0"},
        {"seven labels on one instruction", "a b c d e f g dat #1\njmp g\n",
         "DAT #0, #1 | JMP $-1, $0"},
        {"labels on an END line name the instruction count", "jmp fin\ndat #2\nfin end\n",
         "JMP $2, $0 | DAT #0, #2"},

        // --- END, text after it, ORG ---
        {"END n starts at instruction n counted from 0", "dat #0\nmov 0, 1\nend 1\n",
         "DAT #0, #0 | MOV $0, $1", 2},
        {"END 0 starts at the first", "mov 0, 1\njmp -1\nend 0\n", "MOV $0, $1 | JMP $-1, $0"},
        {"END with a label is its index", "x dat #0\ny mov 0, 1\nend y\n",
         "DAT #0, #0 | MOV $0, $1", 2},
        {"END's operand is reduced modulo CORESIZE", "mov 0, 1\njmp -1\nend 8001\n",
         "MOV $0, $1 | JMP $-1, $0", 2},
        {"a start outside the program is kept with a warning",
         "mov 0, 1\njmp -1\nend 10\n",
         "MOV $0, $1 | JMP $-1, $0",
         11,
         {{3, "is outside the program of 2 instructions"}}},
        {"everything after END is ignored", "mov 0, 1\nend\nThanks! ??? @@@ mov\n-- \nsig\n",
         "MOV $0, $1"},
        {"the first END reached ends the source, also inside a block",
         "i for 3\nmov 0, 1\nend\nrof\ndat #1\n", "MOV $0, $1"},
        {"ORG gives the start",
         "org go\ndat #0\ngo mov 0, 1\n",
         "DAT #0, #0 | MOV $0, $1",
         2,
         {},
         false},
        {"END's start after ORG is ignored with a warning",
         "org 1\ndat #0\nmov 0, 1\nend 0\n",
         "DAT #0, #0 | MOV $0, $1",
         2,
         {{4, "END's start is ignored after ORG"}},
         false},

        // --- reading the source ---
        {"a ;redcode line discards the lines before it",
         "From: someone\nSubject: ??? a warrior\n;redcode-88\nmov 0, 1\n", "MOV $0, $1"},
        {"a second ;redcode line ends the source", ";redcode\nmov 0, 1\n;redcode\njmp 0\n",
         "MOV $0, $1"},
        {";REDCODE followed by a blank and text is a header too", "???\n;REDCODE verbose\ndat #1\n",
         "DAT #0, #1"},
        {"a backslash joins the next line", "mov 0,\\\n1\ndat #1\\\n2\n",
         "MOV $0, $1 | DAT #0, #12"},
        {"CR LF line ends", "mov 0, 1\r\njmp -1\r\n", "MOV $0, $1 | JMP $-1, $0"},
        {"comments are removed", "mov 0, 1 ; ??? @@@ , ,\n; a comment line\njmp -1;x\n",
         "MOV $0, $1 | JMP $-1, $0"},

        // --- integer arithmetic and the grouping quirk, values reduced mod core ---
        {"/ truncates toward zero, % keeps the left operand's sign",
         "dat #8000/9, #-7/2\ndat #-7%2, #7%-2\n", "DAT #888, #-3 | DAT #-1, #1"},
        {"comparisons and logic give 1 or 0",
         "dat #3>2, #2>=3\ndat #1&&0, #0||5\ndat #2==2, #3!=3\ndat #1<2, #2<=1\n",
         "DAT #1, #0 | DAT #0, #1 | DAT #1, #0 | DAT #1, #0"},
        {"unary - + ! apply to the next primary",
         "dat #-(2+3), #!0\ndat #!7, #--5\ndat #+5, #-2*3\n",
         "DAT #-5, #1 | DAT #0, #5 | DAT #5, #-6"},
        {"the grouping quirk: a-b*c+d is a-(b*c+d), a-b*c-d is a-(b*c-d)",
         "dat #10-2*3+1, #10-2*3-1\n", "DAT #3, #5"},
        {"the grouping quirk: a*b-c*d+e is a*b-(c*d+e); a-b-c and a-b*c as usual",
         "dat #2*3-4*2+1, #10-2-3\ndat #10-2*3, #100-10*2+5*2\n", "DAT #-3, #5 | DAT #4, #70"},
        {"a comparison after a run groups conventionally",
         "dat #1+2*3==7, #0\n",
         "DAT #1, #0",
         1,
         {},
         false},
        {"values are reduced modulo CORESIZE from 64 bits",
         "dat #425897, #-1\ndat #4294967297, #-4294967297\ndat #100000*100000, #3000000000/7\n",
         "DAT #1897, #-1 | DAT #-703, #703 | DAT #0, #3428"},

        // --- warnings ---
        {"FOR without ROF: the rest is read once",
         "for 2\nmov 0, 1\n",
         "MOV $0, $1",
         1,
         {{1, "FOR without ROF"}}},
        {"labels left pending at the end",
         "mov 0, 1\nfoo bar\n",
         "MOV $0, $1",
         1,
         {{2, "labels left pending at the end: foo, bar"}}},
        {"EQU without a label is ignored",
         "equ 5\nmov 0, 1\n",
         "MOV $0, $1",
         1,
         {{1, "EQU without a label is ignored"}}},
    };
    return cases;
}

// Runs each case through the dialect alone, so it does not need pmars to be installed. Program,
// start and warnings are checked separately, and one case can therefore report several
// differences.
TEST(PmarsDialect, Programs) {
    for (const ProgramCase& c : ProgramCases()) {
        // The source goes into the trace with the description because the table gives no line
        // number at a failure; the trace is the only way to see which case it was.
        SCOPED_TRACE(std::string(c.what) + "\n" + c.source);
        const assembler::AssemblyResult result = AssemblePmars(c.source, c.run);
        // ASSERT leaves the whole test, not just this turn of the loop, so a source that is
        // refused hides the results of the cases after it. The checks below use EXPECT and let the
        // loop go on.
        ASSERT_TRUE(result.ok) << FailureText(result);
        EXPECT_EQ(pmarstest::ProgramText(result, c.run.coreSize), c.program);
        // The start counts from 1 while END counts from 0, so "end 1" must give 2. An END value is
        // reduced first: "end 8001" in 8000 cells is 1 and gives 2 too. "end 10" stays outside a
        // program of two instructions and is kept as 11.
        EXPECT_EQ(result.start, c.start);
        ExpectWarnings(result, c.warnings);
    }
}

// The expectations above that pmars shares, checked against pmars itself.
TEST(PmarsDialect, ProgramsAgreeWithPmars) {
    // A missing pmars fails the test instead of skipping it, so the comparison cannot drop out of
    // a run unnoticed.
    ASSERT_TRUE(pmarstest::PmarsInstalled()) << pmarstest::PmarsMissing();
    for (const ProgramCase& c : ProgramCases()) {
        // Cases marked false hold the dialect's own rule, where pmars gives something else or has
        // no matching value to compare; they are checked only by the test above.
        if (!c.asPmars) continue;
        SCOPED_TRACE(std::string(c.what) + "\n" + c.source);
        const pmarstest::PmarsProgram pmars = pmarstest::RunPmarsOnText(c.source, c.run);
        // The exit code and the error text are checked apart from the program, so that an empty or
        // partial listing comes with its cause. A run stopped by the time limit also ends with a
        // code other than 0.
        EXPECT_EQ(pmars.exitCode, 0) << pmars.err;
        EXPECT_EQ(pmarstest::PmarsErrors(pmars), "");
        EXPECT_EQ(pmarstest::ProgramText(pmars, c.run.coreSize), c.program);
        // pmars marks no start outside the program.
        const int count = static_cast<int>(pmars.instructions.size());
        // Both sides count from 1, and 0 stands for no marked start. For the case with "end 10"
        // the expected start is 11 but only two instructions were listed, so pmars must give 0;
        // for "end 1" it must give 2.
        EXPECT_EQ(pmarstest::PmarsStart(pmars), c.start >= 1 && c.start <= count ? c.start : 0);
    }
}

// One source the dialect must refuse, with the place and the reason it must give. Lines and
// columns count from 1, which leaves 0 free to mean that the place is not compared.
struct FailureCase {
    const char* what;
    const char* source;
    // 0 here means not checked, as for the column. It is used where the failure is not tied to one
    // line in the expectation, such as a recursive EQU or a warrior that is too long.
    int line;
    int column;  // 0: not checked
    // The whole reason, not a part of it as with the warnings, so a change in the wording of a
    // message has to be made here too.
    const char* reason;
    RunValues run = {};
};

TEST(PmarsDialect, Failures) {
    // The column is that of the offending token, not of the line's start: in "a b c d e f g h dat
    // #1" the eighth label stands at 1 + 7*2 = 15, and in "mov 0, 1, 2" the second comma stands at
    // 9. The assertion i<3 holds for i = 1 and 2 and fails in the third repetition, and its
    // message shows the expression as written, not 3<3. The block of 101 instructions is one more
    // than MAXLENGTH allows.
    const FailureCase cases[] = {
        // Names
        {"an undefined name is named", "jmp bmb\n", 1, 5, "undefined name 'bmb'"},
        {"an undefined one-letter name too (no registers)", "mov 0, 1\ndat #x\n", 2, 6,
         "undefined name 'x'"},
        {"a counter does not outlive its block", "i for 2\ndat #i\nrof\ndat #i\n", 4, 6,
         "undefined name 'i'"},
        {"an EQU text naming a counter, used after the block",
         "i for 2\nk&i equ i*10\nrof\ndat #k02\n", 4, 0, "undefined name 'i'"},
        {"& with a name that is not a counter", "x&j dat #1\n", 1, 3, "'j' is not a FOR counter"},
        {"& in an operand outside a block", "x01 dat #1\njmp x&i\n", 2, 0,
         "'i' is not a FOR counter"},
        {"a recursive EQU", "x equ x+1\ndat #x\n", 0, 0, "recursive reference to 'x'"},
        {"a redefinition outside FOR", "x dat #1\nx dat #2\n", 2, 1, "'x' is defined already"},
        {"an EQU of a label's name", "x dat #0\nx equ 5\n", 2, 1, "'x' is defined already"},
        {"an EQU defined twice", "x equ 1\nx equ 2\ndat #x\n", 2, 1, "'x' is defined already"},
        // FOR/ROF
        {"ROF without FOR", "mov 0, 1\nrof\n", 2, 1, "ROF without FOR"},
        // Labels and the shape of a line
        {"an 8th label", "a b c d e f g h dat #1\n", 1, 15,
         "more than 7 labels before an instruction"},
        {"an 8th label on a later line", "a b c d\ne f g h\nmov 0, 1\n", 2, 7,
         "more than 7 labels before an instruction"},
        {"a blank between a label and its colon", "x : dat #1\n", 1, 3,
         "a colon must follow its label directly"},
        {"a line starting with a number", "5 dat #1\n", 1, 1,
         "a line must start with a label or an opcode"},
        {"a line starting with an operator", "mov 0, 1\n  + mov 0, 1\n", 2, 3,
         "a line must start with a label or an opcode"},
        // Operands
        {"two numbers without an operator", "jmp 1 2\n", 1, 0, "two numbers without an operator"},
        {"two commas", "mov 0, 1, 2\n", 1, 9, "more than one comma"},
        {"no B operand where one is needed", "mov #1\n", 1, 0, "incomplete operand"},
        {"no operand at all", "jmp\n", 1, 0, "missing operand"},
        {"nothing after the comma", "jmp 1,\n", 1, 0, "missing operand"},
        {"an immediate jump target", "jmp #1\n", 1, 5,
         "bad addressing mode '#' for the A operand of JMP"},
        {"an immediate destination", "mov 0, #1\n", 1, 8,
         "bad addressing mode '#' for the B operand of MOV"},
        {"an immediate B of CMP", "cmp 0, #1\n", 1, 8,
         "bad addressing mode '#' for the B operand of CMP"},
        {"an indirect DAT operand", "dat @1, #1\n", 1, 5,
         "bad addressing mode '@' for the A operand of DAT"},
        {"division by zero", "dat #1/0\n", 1, 0, "division by zero"},
        {"modulo by zero", "dat #1%0\n", 1, 0, "division by zero"},
        {"an unknown character", "dat #1 ? 2\n", 1, 8, "unknown character '?'"},
        {"an unknown character where a mode could stand", "dat ?1\n", 1, 5,
         "unknown character '?'"},
        {"an unclosed parenthesis", "dat #(1+2\n", 1, 0, "bad expression"},
        {"an operator without its operand", "dat #1+\n", 1, 0, "bad expression"},
        // '94 syntax
        {"a '94 modifier, as written", "mov.i 0, 1\n", 1, 4, "'.i' is a '94 modifier"},
        {"a '94 modifier in capitals", "MOV.AB 0, 1\n", 1, 4, "'.AB' is a '94 modifier"},
        {"a '94 opcode, as written", "mul 0, 1\n", 1, 1, "'mul' is a '94 opcode"},
        {"a '94 opcode after a label", "x SEQ 0, 1\n", 1, 3, "'SEQ' is a '94 opcode"},
        {"the '94 mode >", "mov >1, 2\n", 1, 5, "'>' is a '94 addressing mode"},
        {"the '94 mode *", "mov 0, *1\n", 1, 8, "'*' is a '94 addressing mode"},
        {"the '94 mode {", "mov {1, 2\n", 1, 5, "'{' is a '94 addressing mode"},
        {"the '94 mode }", "mov 1, }2\n", 1, 8, "'}' is a '94 addressing mode"},
        // ;assert and MAXLENGTH
        {";assert that is false shows the expression", ";assert CORESIZE==800\ndat #1\n", 1, 0,
         ";assert CORESIZE==800 is false"},
        {";assert of CORESIZE with another core size", ";assert  CORESIZE==8000  \ndat #1\n", 1, 0,
         ";assert CORESIZE==8000 is false", RunValues{800, 800, 80000, 1}},
        {";assert false in the last repetition", "i for 3\n;assert i<3\ndat #i\nrof\n", 2, 0,
         ";assert i<3 is false"},
        {"more instructions than MAXLENGTH", "for 101\ndat #0\nrof\n", 0, 0,
         "the warrior has 101 instructions, more than MAXLENGTH (100)"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + "\n" + c.source);
        const assembler::AssemblyResult result = AssemblePmars(c.source, c.run);
        // Without a failure there is no place or reason to compare, so a source accepted by
        // mistake ends the test here and the message shows the program it gave.
        ASSERT_FALSE(result.ok) << pmarstest::ProgramText(result, c.run.coreSize);
        EXPECT_EQ(result.failure.reason, c.reason) << FailureText(result);
        // The reason has been compared already, so a case without a line still has to fail for the
        // right cause.
        if (c.line > 0) {
            EXPECT_EQ(result.failure.line, c.line) << FailureText(result);
        }
        if (c.column > 0) {
            EXPECT_EQ(result.failure.column, c.column) << FailureText(result);
        }
    }
}

TEST(PmarsDialect, NameAndAuthor) {
    // The two blanks before and after the name and the tab before the author are there on purpose:
    // they test what is trimmed. The string is a variable because the dialect and pmars both read
    // it.
    const std::string source = ";name  Little Imp  \n;author\tA. Player\nmov 0, 1\n";
    const assembler::AssemblyResult result = AssemblePmars(source);
    ASSERT_TRUE(result.ok) << FailureText(result);
    // The dialect drops the blanks on both sides of the name, while the pmars check further down
    // expects the two at the end to remain. The two names are therefore compared with different
    // texts and not with each other.
    EXPECT_EQ(result.name, "Little Imp");
    EXPECT_EQ(result.author, "A. Player");

    // The dialect's own results are checked before this line, so they are reported even where
    // pmars is missing. The last part of the test, on a source without these comments, is not
    // reached in that case.
    ASSERT_TRUE(pmarstest::PmarsInstalled()) << pmarstest::PmarsMissing();
    const pmarstest::PmarsProgram pmars = pmarstest::RunPmarsOnText(source);
    EXPECT_EQ(pmars.name, "Little Imp  ");  // pmars keeps the blanks at the end
    EXPECT_EQ(pmars.author, "A. Player");

    // A source that has neither comment must give empty strings, not a placeholder or the source's
    // name.
    const assembler::AssemblyResult none = AssemblePmars("mov 0, 1\n");
    EXPECT_EQ(none.name, "");
    EXPECT_EQ(none.author, "");
}

}  // namespace
