// The command line's words for mistakes that used to pass in silence: a define the source has no
// use for, a define of a reserved word, a define whose value is at fault, a name left undefined,
// a warrior of no instructions, and a folder holding a source beside its assembled copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testsupport::ProgramPath;
using testsupport::ProgramResult;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempDir;
using testsupport::WriteFile;

// Each test runs the real korvex program on small warrior files and compares exit status, error
// text and output with what a user would see. The fixture writes the sources into a temporary
// folder before each test, and gtest builds a new fixture per test, so files written by one test
// never reach another. Within a test the runs share the folder, so a .rec left by one -A run is
// still there for the next. Error text is mostly compared whole, so a second or repeated message
// fails as surely as a missing one.
struct TrapsTest : testing::Test {
    TempDir dir;
    void SetUp() override {
        WriteFile(dir.File("step.red"), "step EQU 3\nstart ADD #step, 1\nJMP start\n");
        WriteFile(dir.File("imp.red"), "MOV 0, 1\n");
        WriteFile(dir.File("typo.red"), "start ADD #4, bmb\nJMP start\n");
        WriteFile(dir.File("empty.red"), "; nothing yet\n");
        // Only the line that closes the other .rec texts below, with no instruction line before
        // it.
        WriteFile(dir.File("empty.rec"), "255 1 1\r\n");
    }
    // Runs with the temporary folder's path, so tests pass bare names such as step.red and the
    // messages show them in that form.
    ProgramResult Korvex(const std::vector<std::string>& args) {
        return RunProgram(ProgramPath("korvex"), args, dir.path);
    }
};

// Labels a failing case in SCOPED_TRACE with its command line; a blank also follows the last
// argument.
std::string Joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args)
        text += arg + " ";
    return text;
}

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(TrapsTest, ADefineTheSourceHasNoUseForIsWarnedOfAndTheRunGoesOn) {
    // imp.red has no spacng either, yet one line naming step.red alone is expected, even when both
    // warriors play.
    const std::string warning =
        "korvex: step.red: warning: -D spacng names nothing in the source\n";
    const std::vector<std::vector<std::string>> runs = {
        {"-r", "1", "-D", "spacng=4", "step.red", "imp.red"},
        {"--bench", "-r", "1", "--seed", "1", "-D", "spacng=4", "step.red", "imp.red"},
        {"-A", "-D", "spacng=4", "step.red"},
        {"--dialect", "pmars", "-r", "1", "-D", "spacng=4", "step.red", "imp.red"},
        {"-A", "--dialect", "pmars", "-D", "spacng=4", "step.red"},
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(Joined(args));
        const ProgramResult r = Korvex(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, warning);
        // Some output shows the run went on past the warning.
        EXPECT_FALSE(r.out.empty());
    }
    // A define that is used says nothing.
    const ProgramResult used = Korvex({"-r", "1", "-D", "step=4", "step.red", "imp.red"});
    EXPECT_EQ(used.exitCode, 0);
    // imp.red has no step, so a define used by just one of the sources is enough to keep the
    // warning away.
    EXPECT_EQ(used.err, "");
}

TEST_F(TrapsTest, ADefineOfAReservedWordIsAUsageError) {
    const ProgramResult r = Korvex({"-D", "dat=1", "step.red", "imp.red"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err,
              "korvex: -D dat=1: dat is an opcode and cannot be defined (korvex --help shows the "
              "usage)\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(TrapsTest, AssembleListsWhatTheDefinesGive) {
    // With -D, -A lists the assembly that succeeds too, and writes the file the defines give.
    const ProgramResult r = Korvex({"-A", "-D", "step=4", "step.red"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The operand is 4 from -D, not the 3 of the EQU, and the plain 1 is listed with its mode as
    // $.
    EXPECT_TRUE(Holds(r.out, " 1: start            ADD   #    4   ,   $    1\n")) << r.out;
    EXPECT_TRUE(Holds(r.out, "<==end of assemble\nstep.red: 2 instructions written to step.rec\n"))
        << r.out;
    // Read before the next run, which reports writing step.rec again.
    const std::string record = ReadFile(dir.File("step.rec"));
    // The number column holds the define's 4 while the text after the arrow keeps the source's own
    // #step.
    EXPECT_TRUE(record.starts_with("   36       4       1   --> 1 : start ADD #step, 1\r\n"))
        << record;
    // Without -D a success is not listed, as before.
    const ProgramResult plain = Korvex({"-A", "step.red"});
    EXPECT_EQ(plain.out, "step.red: 2 instructions written to step.rec\n");
    // A define that names a label is the command line's mistake: status 2, after the listing.
    const ProgramResult label = Korvex({"-A", "-D", "start=1", "step.red"});
    EXPECT_EQ(label.exitCode, 2);
    EXPECT_TRUE(Holds(label.out, "<== define names a label")) << label.out;
    EXPECT_EQ(label.err,
              "korvex: step.red line 2: -D names this label; it may name an EQU, or a name the "
              "source does not have\n");
}

TEST_F(TrapsTest, FailuresNameTheUndefinedNameAndTheDefineAtFault) {
    // Every case here ends with status 1, unlike the usage mistakes above with 2. The message's
    // ending depends on the mode: -A and a plain run point to the listing, while --bench and
    // --tournament leave the warrior out. The pmars case also gives a column: in "start ADD #step,
    // 1" the name step begins at column 12.
    struct {
        std::vector<std::string> args;
        int exitCode;
        const char* err;
    } cases[] = {
        {{"-A", "typo.red"},
         1,
         "korvex: typo.red line 1: bad expression: 'bmb' is not defined; assembly failed, see "
         "the listing\n"},
        {{"-r", "1", "imp.red", "typo.red"},
         1,
         "korvex: typo.red line 1: bad expression: 'bmb' is not defined; assembly failed, see "
         "the listing\n"},
        {{"--tournament", "-r", "1", "--seed", "1", "imp.red", "typo.red", "step.red"},
         1,
         "korvex: typo.red line 1: bad expression: 'bmb' is not defined; the warrior is left "
         "out\n"},
        {{"-r", "1", "-D", "step=abc", "step.red", "imp.red"},
         1,
         "korvex: step.red line 2: -D step=abc: bad expression: 'abc' is not defined; assembly "
         "failed, see the listing\n"},
        {{"--bench", "-r", "1", "--seed", "1", "-D", "step=abc", "step.red", "imp.red"},
         1,
         "korvex: step.red line 2: -D step=abc: bad expression: 'abc' is not defined; the "
         "warrior is left out\n"},
        {{"-A", "-D", "step=4+", "step.red"},
         1,
         "korvex: step.red line 2: -D step=4+: bad expression; assembly failed, see the "
         "listing\n"},
        {{"-A", "--dialect", "pmars", "-D", "step=abc", "step.red"},
         1,
         "korvex: step.red line 2 column 12: -D step=abc: undefined name 'abc'; assembly failed, "
         "see the listing\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const ProgramResult r = Korvex(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // A std::string against a const char* compares the characters, not the pointers.
        EXPECT_EQ(r.err, c.err);
    }
    // The listing keeps its own words.
    const ProgramResult listed = Korvex({"-A", "typo.red"});
    // The caret on the third line stands under the b of bmb, both after one blank.
    EXPECT_TRUE(Holds(listed.out, "bmb   <== bad expression\n bmb \n ^\n")) << listed.out;
}

TEST_F(TrapsTest, AWarriorOfNoInstructionsIsWarnedOfInEveryMode) {
    // An empty warrior still counts as a success: each mode ends with 0, where a warrior that
    // fails to assemble gives 1.
    struct {
        std::vector<std::string> args;
        const char* warned;  // the file named
    } cases[] = {
        {{"-A", "empty.red"}, "empty.red"},
        {{"-r", "1", "empty.red", "imp.red"}, "empty.red"},
        {{"-r", "1", "imp.red", "empty.rec"}, "empty.rec"},
        {{"--dialect", "pmars", "-r", "1", "empty.red", "imp.red"}, "empty.red"},
        {{"--bench", "-r", "1", "--seed", "1", "imp.red", "empty.rec"}, "empty.rec"},
        {{"--tournament", "-r", "1", "--seed", "1", "imp.red", "empty.red"}, "empty.red"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const ProgramResult r = Korvex(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "korvex: " + std::string(c.warned) +
                             ": warning: the warrior has no instructions\n");
    }
}

TEST_F(TrapsTest, AFolderPlaysASourceOnceBesideItsAssembledCopy) {
    const std::string folder = dir.File("hill");
    std::filesystem::create_directory(folder);
    WriteFile(folder + "/imp.red", "MOV 0, 1\n");
    // Shares its stem with imp.red, so the folder should offer only the source; lone.rec has no
    // source beside it and must still play.
    WriteFile(folder + "/imp.rec", "17 0 1   --> 1 : MOV 0, 1\r\n255 1 1\r\n");
    WriteFile(folder + "/lone.rec", "17 0 1   --> 1 : MOV 0, 1\r\n255 1 1\r\n");
    const ProgramResult r =
        Korvex({"--bench", "-r", "1", "--seed", "1", "--format", "csv", "step.red", "hill"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The imp.red in the parent folder is not on this command line, so a match can only come from
    // hill.
    EXPECT_TRUE(Holds(r.out, "imp.red")) << r.out;
    EXPECT_TRUE(Holds(r.out, "lone.rec")) << r.out;
    EXPECT_FALSE(Holds(r.out, "imp.rec")) << r.out;
    // Named on the command line, an assembled file plays as given.
    const ProgramResult named = Korvex({"--bench", "-r", "1", "--seed", "1", "--format", "csv",
                                        "step.red", "hill/imp.red", "hill/imp.rec"});
    EXPECT_TRUE(Holds(named.out, "imp.rec")) << named.out;
}

}  // namespace
