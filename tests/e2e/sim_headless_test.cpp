// korvex's headless command line: battles run from warrior sources, with their outcomes worked out
// by hand, and every kind of bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "korvex_version.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::ExamplePath;
using testsupport::ProgramPath;
using testsupport::ProgramResult;
using testsupport::RunProgram;
using testsupport::TempDir;
using testsupport::WriteFile;

// A dwarf at 0 and an imp at 7: the dwarf's second bomb lands on cell 11 in cycle 5, just before
// the imp, which crawls one cell a cycle from 7, executes it.
const char* const dwarf =
    "; bombs every fourth cell\r\n"
    "        ADD #4, bomb\r\n"
    "        MOV bomb, @bomb\r\n"
    "        JMP -2\r\n"
    "bomb    DAT #0, #0\r\n";
const char* const imp = "MOV 0, 1\n";
const char* const suicide = "DAT #0, #0\n";

struct HeadlessTest : testing::Test {
    TempDir dir;
    void SetUp() override {
        WriteFile(dir.File("dwarf.red"), dwarf);
        WriteFile(dir.File("imp.red"), imp);
        WriteFile(dir.File("suicide.red"), suicide);
    }
    ProgramResult Korvex(const std::vector<std::string>& args) {
        return RunProgram(ProgramPath("korvex"), args, dir.path);
    }
};

TEST_F(HeadlessTest, DwarfBombsTheImpInTheFifthCycle) {
    ProgramResult r = Korvex({"-r", "3", "-F", "7", "dwarf.red", "imp.red"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Results: 3 0 0\n");
    r = Korvex({"-r", "3", "-F", "7", "-c", "4", "dwarf.red", "imp.red"});
    EXPECT_EQ(r.out, "Results: 0 0 3\n");
    r = Korvex({"-r", "3", "-F", "7", "-c", "5", "dwarf.red", "imp.red"});
    EXPECT_EQ(r.out, "Results: 3 0 0\n");
}

TEST_F(HeadlessTest, PositionBeyondTheCoreIsReduced) {
    const ProgramResult r = Korvex({"-r", "2", "-s", "100", "-F", "107", "dwarf.red", "imp.red"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Results: 2 0 0\n");
}

TEST_F(HeadlessTest, WarriorThatDiesAtOnceLosesEveryBattle) {
    ProgramResult r = Korvex({"-r", "20", "--seed", "9", "suicide.red", "imp.red"});
    EXPECT_EQ(r.out, "Results: 0 20 0\n");
    r = Korvex({"-r", "20", "imp.red", "suicide.red"});
    EXPECT_EQ(r.out, "Results: 20 0 0\n");
    r = Korvex({"-r", "5", "suicide.red", "suicide.red"});
    EXPECT_EQ(r.out, "Results: 0 0 0\n");  // both die in the first cycle: nobody wins
}

TEST_F(HeadlessTest, BudgetOfZeroAndNoRounds) {
    EXPECT_EQ(Korvex({"-r", "4", "-c", "0", "suicide.red", "imp.red"}).out, "Results: 0 0 4\n");
    EXPECT_EQ(Korvex({"-r", "4", "-c", "-7", "suicide.red", "imp.red"}).out, "Results: 0 0 4\n");
    EXPECT_EQ(Korvex({"-r", "0", "suicide.red", "imp.red"}).out, "Results: 0 0 0\n");
    EXPECT_EQ(Korvex({"suicide.red", "imp.red"}).out, "Results: 0 1 0\n");
}

TEST_F(HeadlessTest, SameTallyForAnyNumberOfThreads) {
    struct Pair {
        const char* a;
        const char* b;
        const char* seed;
    };
    // Pairs whose battles end in different ways, so that a battle run with another one's placement
    // changes the tally.
    const Pair pairs[] = {
        {"pebble.red", "lookout.red", "42"},
        {"pebble.red", "sweeper.red", "99"},
    };
    for (const Pair& pair : pairs) {
        const std::string a = ExamplePath(pair.a);
        const std::string b = ExamplePath(pair.b);
        ASSERT_TRUE(std::filesystem::exists(a)) << a;
        ASSERT_TRUE(std::filesystem::exists(b)) << b;
        const ProgramResult one = Korvex({"-r", "60", "--seed", pair.seed, "-j", "1", a, b});
        EXPECT_EQ(one.exitCode, 0) << one.err;
        EXPECT_NE(one.out.find("Results: "), std::string::npos);
        EXPECT_NE(one.out, "Results: 0 0 60\n") << pair.a << " and " << pair.b << " never fight";
        for (const char* threads : {"2", "3", "4", "8"}) {
            const ProgramResult r = Korvex({"-r", "60", "--seed", pair.seed, "-j", threads, a, b});
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.out, one.out) << pair.a << " " << pair.b << " -j " << threads;
        }
    }
    // A different seed places the warriors elsewhere.
    const ProgramResult other = Korvex({"-r", "60", "--seed", "43", "-j", "3",
                                        ExamplePath("pebble.red"), ExamplePath("lookout.red")});
    EXPECT_EQ(other.exitCode, 0);
}

TEST_F(HeadlessTest, LeavesNothingBesideTheSources) {
    ASSERT_EQ(Korvex({"-r", "1", "dwarf.red", "imp.red"}).exitCode, 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"dwarf.red", "imp.red", "suicide.red"}));
}

TEST_F(HeadlessTest, AssembledFilesRunAsTheyStand) {
    WriteFile(dir.File("imp.rec"), "   16       0       1   --> 1 : MOV 0, 1\r\n255 1 1\r\n");
    EXPECT_EQ(Korvex({"-r", "2", "suicide.red", "imp.rec"}).out, "Results: 0 2 0\n");
}

// 255 bytes, the longest name a Linux file may have, for a source and for an assembled file,
// as either warrior.
TEST_F(HeadlessTest, LongestFileNamesRun) {
    const std::string source = std::string(251, 'a') + ".red";
    const std::string assembled = std::string(251, 'b') + ".rec";
    ASSERT_EQ(source.size(), 255u);
    ASSERT_EQ(assembled.size(), 255u);
    WriteFile(dir.File(source), "mov 0, 1\n");
    WriteFile(dir.File(assembled), "16 0 1\r\n255 1 1\r\n");
    for (const std::string& name : {source, assembled}) {
        ProgramResult r = Korvex({"-r", "2", name, "suicide.red"});
        EXPECT_EQ(r.exitCode, 0) << name.substr(250) << ": " << r.err;
        EXPECT_EQ(r.out, "Results: 2 0 0\n") << name.substr(250);
        r = Korvex({"-r", "2", "suicide.red", name});
        EXPECT_EQ(r.exitCode, 0) << name.substr(250) << ": " << r.err;
        EXPECT_EQ(r.out, "Results: 0 2 0\n") << name.substr(250);
    }
    // The assembler's own file for such a source has a name just as long.
    const std::string toAssemble = std::string(251, 'c') + ".red";
    const std::string assembledByKorvex = std::string(251, 'c') + ".rec";
    WriteFile(dir.File(toAssemble), "mov 0, 1\n");
    const ProgramResult a = Korvex({"-A", toAssemble});
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_TRUE(std::filesystem::exists(dir.File(assembledByKorvex)));
    const ProgramResult r = Korvex({"-r", "2", "suicide.red", assembledByKorvex});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Results: 0 2 0\n");
}

TEST_F(HeadlessTest, BadAssembledFileNamesItsLine) {
    WriteFile(dir.File("bad.rec"), "16 0 1\n16 0\n255 1 1\n");
    const ProgramResult r = Korvex({"imp.red", "bad.rec"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("bad.rec line 2: expected three numbers, found 2"), std::string::npos)
        << r.err;
}

// Bytes from a file reach the terminal only as \xNN: a NUL no longer cuts the message short, an
// escape sequence drives nothing.
TEST_F(HeadlessTest, ControlBytesInFilesAreShownNotSent) {
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {std::string("\0\0\0 0 1\r\n255 1 1\r\n", 18),
         "korvex: odd.rec line 1: \"\\x00\\x00\\x00\" is not a number\n"},
        {"\x1b[31mred 0 1\r\n255 1 1\r\n",
         "korvex: odd.rec line 1: \"\\x1b[31mred\" is not a number\n"},
        {"16 0 1\r\n16 0 \x07\x7f\r\n255 1 1\r\n",
         "korvex: odd.rec line 2: \"\\x07\\x7f\" is not a number\n"},
    };
    for (const Case& c : cases) {
        WriteFile(dir.File("odd.rec"), c.text);
        const ProgramResult r = Korvex({"odd.rec", "imp.red"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.message);
    }
    WriteFile(dir.File("odd.red"), "MOV 0, 1\nJMP #1 ; \x1b[2J\tend\n");
    const ProgramResult listed = Korvex({"odd.red", "imp.red"});
    EXPECT_EQ(listed.exitCode, 1);
    EXPECT_NE(listed.out.find("JMP #1 ; \\x1b[2J\tend"), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find('\x1b'), std::string::npos);
}

TEST_F(HeadlessTest, UnknownOpcodeStopsTheRun) {
    WriteFile(dir.File("eleven.rec"), "176 0 0\n255 1 1\n");
    // Said once, on standard error, naming the warrior, however many threads run into it.
    for (const char* threads : {"1", "3", "8"}) {
        const ProgramResult r = Korvex({"-r", "50", "-j", threads, "imp.red", "eleven.rec"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "korvex: eleven.rec: Unknown command this is probably a bug\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(HeadlessTest, AssemblyErrorPrintsTheListing) {
    WriteFile(dir.File("typo.red"), "MOV 0, 1\nfoo bar\n");
    const ProgramResult r = Korvex({"imp.red", "typo.red"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("foo bar"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "korvex: typo.red line 2: bad opcode; assembly failed, see the listing\n");
}

TEST_F(HeadlessTest, BadUsageGetsOneLineAndStatus2) {
    const std::vector<std::vector<std::string>> cases = {
        {"-s", "0", "imp.red", "imp.red"},
        {"-s", "10001", "imp.red", "imp.red"},
        {"-p", "9002", "imp.red", "imp.red"},
        {"-p", "-1", "imp.red", "imp.red"},
        {"-r", "-1", "imp.red", "imp.red"},
        {"-r", "many", "imp.red", "imp.red"},
        {"-c", "99999999999", "imp.red", "imp.red"},
        {"-F", "-3", "imp.red", "imp.red"},
        {"-j", "0", "imp.red", "imp.red"},
        {"--seed", "-1", "imp.red", "imp.red"},
        {"-x", "imp.red", "imp.red"},
        {"-r"},
        {"-F", "2147483648", "imp.red", "imp.red"},
        {"-A"},
        {"-A", "imp.red", "dwarf.red"},
        {"imp.red", "-A", "-r", "2"},
        {"imp.red", "imp.red", "-r"},
        {"imp.red", "imp.red", "--", "-r", "5"},
        {"imp.red"},
        {"imp.red", "imp.red", "imp.red"},
        {"imp.red", "missing.red"},
        {"imp.red", "imp.txt"},
        {"imp.red", "."},
    };
    WriteFile(dir.File("imp.txt"), imp);
    for (const auto& args : cases) {
        const ProgramResult r = Korvex(args);
        std::string joined;
        for (const std::string& arg : args)
            joined += arg + " ";
        EXPECT_EQ(r.exitCode, 2) << joined;
        EXPECT_EQ(r.out, "") << joined;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << joined << r.err;
        EXPECT_EQ(r.err.rfind("korvex: ", 0), 0u) << joined << r.err;
    }
}

// Options may follow the files; "--" ends them, so a name after it may start with "-".
TEST_F(HeadlessTest, OptionsStandAnywhereBeforeTheEnd) {
    const std::vector<std::vector<std::string>> runs = {
        {"-r", "3", "-F", "7", "dwarf.red", "imp.red"},
        {"dwarf.red", "imp.red", "-r", "3", "-F", "7"},
        {"dwarf.red", "-r", "3", "imp.red", "-F", "7"},
        {"-r", "3", "-F", "7", "--", "dwarf.red", "imp.red"},
    };
    for (const auto& args : runs) {
        const ProgramResult r = Korvex(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "Results: 3 0 0\n");
    }
    WriteFile(dir.File("-imp.red"), imp);
    EXPECT_EQ(Korvex({"-r", "2", "suicide.red", "--", "-imp.red"}).out, "Results: 0 2 0\n");
    const ProgramResult assembled = Korvex({"imp.red", "-A"});
    EXPECT_EQ(assembled.exitCode, 0) << assembled.err;
    EXPECT_TRUE(std::filesystem::exists(dir.File("imp.rec")));
}

// A fixed position is any number a load address can be: past the core it wraps round.
TEST_F(HeadlessTest, FixedPositionWrapsRoundTheCore) {
    // 8007 and 2147480007 (= 268435 * 8000 + 7) both put the imp at 7, where the dwarf hits it.
    for (const char* position : {"7", "8007", "2147480007"}) {
        const ProgramResult r = Korvex({"-r", "2", "-F", position, "dwarf.red", "imp.red"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "Results: 2 0 0\n") << position;
    }
}

TEST_F(HeadlessTest, HelpPrintsTheUsage) {
    const ProgramResult r = Korvex({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("korvex [options] A.red B.red"), std::string::npos);
    EXPECT_NE(r.out.find("--seed S"), std::string::npos);
    EXPECT_NE(r.out.find("--dialect D"), std::string::npos);
    const ProgramResult version = Korvex({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "korvex " KORVEX_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

// Under a limit of memory, -j 4096 runs on the threads whose battles fit (and that start), says
// how many, and gives the whole result: a battle that cannot be allocated is one thread fewer,
// never an end of the run. The limits are those of address space, in a child shell. The seed is
// one whose placements keep the two apart, so that the imp wins every battle.
TEST_F(HeadlessTest, ThreadsWhoseBattlesDoNotFitAreLeftOut) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under ulimit -v";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under ulimit -v";
#endif
#endif
    const std::string korvex = ProgramPath("korvex");
    for (const char* kilobytes : {"20000", "30000", "60000"}) {
        SCOPED_TRACE(kilobytes);
        const ProgramResult r =
            RunProgram("/bin/sh",
                       {"-c", std::string("ulimit -v ") + kilobytes + " && exec '" + korvex +
                                  "' -j 4096 -r 5000 -c 100 --seed 1 imp.red suicide.red"},
                       dir.path);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "Results: 5000 0 0\n");
        // Either every thread started, or one line says how many did and why the others did not.
        if (!r.err.empty()) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(r.err.rfind("korvex: ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(" of 4096 threads started ("), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("); the run goes on with them\n"), std::string::npos) << r.err;
        }
    }
}

}  // namespace
