// korvex --dialect pmars on the command line: -A with the expanded program's listing and the run
// values of -s, -p and -c, warnings on standard error from every front end, failures naming the
// column, and the tables naming a warrior by its ;name.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testsupport::ProgramResult;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempDir;
using testsupport::WriteFile;

// A FOR block of three imps' steps, then the run's task limit and cycles in a DAT.
const char* const hills =
    ";redcode\n"
    ";name Triple\n"
    "i   for 3\n"
    "    mov 0, 1\n"
    "    rof\n"
    "    dat #MAXPROCESSES, #MAXCYCLES\n";
// A label left pending at the end: assembles, with a warning on its line 2.
const char* const pending = "mov 0, 1\nlast\n";
const char* const undefined = "start jmp bmb\n";

struct DialectTest : testing::Test {
    TempDir dir;
    void SetUp() override {
        WriteFile(dir.File("hills.red"), hills);
        WriteFile(dir.File("pending.red"), pending);
        WriteFile(dir.File("undefined.red"), undefined);
        WriteFile(dir.File("imp.red"), "MOV 0, 1\n");
    }
    ProgramResult Korvex(const std::vector<std::string>& args) {
        return RunProgram(testsupport::ProgramPath("korvex"), args, dir.path);
    }
};

std::string Joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args)
        text += arg + " ";
    return text;
}

bool Matches(const std::string& text, const std::string& pattern) {
    return std::regex_match(text, std::regex(pattern));
}

// The numbers of an assembled file's lines, the closing line last.
std::vector<std::vector<long>> RecordNumbers(const std::string& text) {
    std::vector<std::vector<long>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream numbers(line.substr(0, line.find("-->")));
        std::vector<long> row;
        for (long n = 0; numbers >> n;)
            row.push_back(n);
        lines.push_back(row);
    }
    return lines;
}

TEST_F(DialectTest, AssembleListsTheExpandedProgramWithTheRunValues) {
    struct Case {
        std::vector<std::string> options;
        long a, b;  // the DAT's values: the task limit and the cycles, modulo the core size
    };
    const Case cases[] = {
        {{}, 800, 0},
        {{"-p", "77", "-c", "1234"}, 77, 1234},
        {{"-s", "100", "-p", "250", "-c", "1234"}, 50, 34},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"-A", "--dialect", "pmars"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("hills.red");
        SCOPED_TRACE(Joined(args));
        const ProgramResult r = Korvex(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // The listing first, then the summary line as ever.
        const std::string summary = "hills.red: 4 instructions written to hills.rec\n";
        ASSERT_GT(r.out.size(), summary.size());
        EXPECT_EQ(r.out.substr(r.out.size() - summary.size()), summary) << r.out;
        const std::vector<std::vector<long>> lines = RecordNumbers(ReadFile(dir.File("hills.rec")));
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0], lines[2]);
        ASSERT_EQ(lines[3].size(), 3u);
        EXPECT_EQ(lines[3][1], c.a);
        EXPECT_EQ(lines[3][2], c.b);
    }
    // Read as korvex's own, the source fails as before, with the listing.
    const ProgramResult own = Korvex({"-A", "hills.red"});
    EXPECT_EQ(own.exitCode, 1);
    EXPECT_EQ(own.err, "korvex: hills.red line 3: bad opcode; assembly failed, see the listing\n");
}

TEST_F(DialectTest, FailureListsAndSaysSoAsTheOwnDialectDoes) {
    const ProgramResult r = Korvex({"-A", "--dialect", "pmars", "undefined.red"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("undefined name 'bmb'"), std::string::npos) << r.out;
    EXPECT_EQ(r.err,
              "korvex: undefined.red line 1 column 11: undefined name 'bmb'; assembly failed, see "
              "the listing\n");

    // A pair run lists it too; a benchmark says it in one line with the line and the column.
    const ProgramResult pair = Korvex({"--dialect", "pmars", "undefined.red", "imp.red"});
    EXPECT_EQ(pair.exitCode, 1);
    EXPECT_NE(pair.out.find("undefined name 'bmb'"), std::string::npos) << pair.out;
    EXPECT_EQ(pair.err, r.err);
    const ProgramResult bench = Korvex(
        {"--bench", "--dialect", "pmars", "-r", "1", "--seed", "1", "imp.red", "undefined.red"});
    EXPECT_EQ(bench.exitCode, 1);
    EXPECT_TRUE(Matches(bench.err,
                        "korvex: undefined.red line 1 column [1-9][0-9]*: undefined "
                        "name 'bmb'; the warrior is left out\n"))
        << bench.err;
    // The own dialect's line stays without the column.
    const ProgramResult own =
        Korvex({"--bench", "-r", "1", "--seed", "1", "imp.red", "undefined.red"});
    EXPECT_EQ(
        own.err,
        "korvex: undefined.red line 1: bad expression: 'bmb' is not defined; the warrior is left "
        "out\n");
}

TEST_F(DialectTest, WarningsGoToStandardErrorFromEveryFrontEnd) {
    const std::string warning =
        "korvex: pending.red line 2( column [1-9][0-9]*)?: warning: labels left pending at the "
        "end: last\n";
    const std::vector<std::vector<std::string>> runs = {
        {"-A", "--dialect", "pmars", "pending.red"},
        {"--dialect", "pmars", "pending.red", "imp.red"},
        {"--dialect", "pmars", "--bench", "-r", "1", "--seed", "1", "pending.red", "imp.red"},
        {"--dialect", "pmars", "--tournament", "-r", "1", "--seed", "1", "imp.red", "pending.red"},
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(Joined(args));
        const ProgramResult r = Korvex(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(Matches(r.err, warning)) << r.err;
    }
}

// Under pmars a warrior shows by its ;name, by its path where two would show the same name, and
// by its file name without a ;name; every shard names the warriors as the whole run does.
TEST_F(DialectTest, TablesNameAWarriorByItsName) {
    WriteFile(dir.File("a.red"), ";name Twin\nmov 0, 1\n");
    WriteFile(dir.File("b.red"), ";name Twin\nmov 0, 1\n");
    WriteFile(dir.File("c.red"), ";name Solo\nmov 0, 1\n");
    const std::vector<std::string> common = {"--tournament", "-r",  "1",       "--seed", "1",
                                             "--format",     "csv", "./a.red", "b.red",  "c.red",
                                             "imp.red"};
    const auto names = [&](std::vector<std::string> args) {
        args.insert(args.end(), common.begin(), common.end());
        const ProgramResult r = Korvex(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::string pairs;
        std::istringstream in(r.out);
        std::string line;
        std::getline(in, line);  // the header
        while (std::getline(in, line)) {
            std::istringstream row(line);
            std::string warrior, opponent;
            std::getline(row, warrior, ',');
            std::getline(row, opponent, ',');
            pairs += warrior + "-" + opponent + " ";
        }
        return pairs;
    };
    EXPECT_EQ(names({"--dialect", "pmars"}),
              "./a.red-b.red ./a.red-Solo ./a.red-imp.red b.red-Solo b.red-imp.red Solo-imp.red ");
    // Pair 1 alone: b.red is not read for a battle, yet a.red shows by its path as above.
    EXPECT_EQ(names({"--dialect", "pmars", "--shard", "1/6"}), "./a.red-Solo ");
    EXPECT_EQ(names({}),
              "a.red-b.red a.red-c.red a.red-imp.red b.red-c.red b.red-imp.red c.red-imp.red ");

    const ProgramResult bench = Korvex(
        {"--bench", "--dialect", "pmars", "-r", "1", "--seed", "1", "c.red", "a.red", "imp.red"});
    EXPECT_EQ(bench.exitCode, 0) << bench.err;
    EXPECT_NE(bench.out.find("Solo: mean score"), std::string::npos) << bench.out;
    EXPECT_NE(bench.out.find("\nTwin "), std::string::npos) << bench.out;
}

}  // namespace
