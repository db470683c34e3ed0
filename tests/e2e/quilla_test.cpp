/*
 * Runs quilla with different command lines and compares its output, byte for byte where the whole
 * of it can be foreseen. A successful search is expected to print a fixed heading and then twenty
 * rows, best score first, with zero rows where too few steps qualify. The shared strings are put
 * together the way the program prints them: banner and usage on standard output when arguments are
 * lacking, a message and the usage alone on standard error when one is out of range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "korvex_version.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::ProgramResult;

ProgramResult RunQuilla(const std::vector<std::string>& args) {
    return testsupport::RunProgram(testsupport::ProgramPath("quilla"), args);
}

const std::string quillaBanner =
    "\n"
    "Program to calculate quilla type constants for the game Corewar\n"
    "Scores each step by the mean distance from a new bomb to the nearest earlier one\n";

const std::string quillaUsage =
    "usage:\n"
    "quilla coresize modulo range\n"
    "will find the best 20 contants that is less than range\n"
    "choose modulo=1 for bombing every core location\n";

// Must stay below quillaBanner: strings at namespace scope in one file are built in the order they
// are defined.
const std::string quillaHead = quillaBanner + "\nworking...\nconstant      value\n";

// Rows for the places of the twenty that no step fills.
std::string QuillaEmptyPlaces(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "0             0.00000\n";
    return lines;
}

// Step 3 visits 0, 3, 6, 9, 2, 5, 8, 1, 4, 7. Measured around the core, the first two new bombs
// land 3 from the nearest earlier one and the other seven land 1 away: 13 / 9 = 1.44444. Step 1
// scores 9 / 9. The other 18 places stay empty.
TEST(QuillaProgram, TenLocationsPrintTheWholeTable) {
    const ProgramResult result = RunQuilla({"10", "1"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, quillaHead + "3             1.44444\n1             1.00000\n" +
                              QuillaEmptyPlaces(18));
}

TEST(QuillaProgram, HundredLocationsRankEqualScoresBySmallerStep) {
    const ProgramResult result = RunQuilla({"100", "1"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out.substr(0, quillaHead.size()), quillaHead);
    const std::string firstFour =
        "39             2.67677\n41             2.67677\n"
        "27             2.61616\n37             2.61616\n";
    EXPECT_EQ(result.out.substr(quillaHead.size(), firstFour.size()), firstFour);
}

TEST(QuillaProgram, NoQualifyingStepPrintsEmptyPlaces) {
    // Neither 3 nor 7 divides 100, and a range of -20 or "x" leaves no step to try. None of these
    // is an error.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"100", "3", "50"}, {"100", "7", "5"}, {"100", "1", "-20"}, {"100", "1", "x"}}) {
        const ProgramResult result = RunQuilla(args);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, quillaHead + QuillaEmptyPlaces(20)) << args[1] << " " << args[2];
    }
}

TEST(QuillaProgram, TwoArgumentsSearchUpToHalfTheCore) {
    const ProgramResult defaulted = RunQuilla({"8000", "4"});
    // The fourth argument must change nothing.
    const ProgramResult explicitRange = RunQuilla({"8000", "4", "4000", "ignored"});
    EXPECT_EQ(defaulted.exitCode, 0);
    EXPECT_EQ(defaulted.out, explicitRange.out);
    // Shows that the range does affect the table, without which the equality above would prove
    // little.
    EXPECT_NE(defaulted.out, RunQuilla({"8000", "4", "3000"}).out);
}

TEST(QuillaProgram, TheLargestCoreFinishes) {
    const ProgramResult result = RunQuilla({"30000", "1"});
    EXPECT_EQ(result.exitCode, 0);
    // Stops the test here on a short output, where the substr below would throw.
    ASSERT_EQ(result.out.substr(0, quillaHead.size()), quillaHead);
    const std::string table = result.out.substr(quillaHead.size());
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 20);
    EXPECT_EQ(table.find("0             0.00000"), std::string::npos);
}

TEST(QuillaProgram, FewerThanTwoArgumentsPrintTheUsage) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"8000"}, {"--help"}, {"-h"}}) {
        const ProgramResult result = RunQuilla(args);
        // Lacking arguments are no failure here, unlike in pendrask, which ends with 1.
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, quillaBanner + quillaUsage);
        EXPECT_EQ(result.err, "");
    }
}

TEST(QuillaProgram, VersionIsOneLine) {
    const ProgramResult result = RunQuilla({"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "quilla " KORVEX_VERSION "\n");
    EXPECT_EQ(result.err, "");
}

TEST(QuillaProgram, BadArgumentsNameTheLimitAndExitWith2) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"40000", "1"}, "quilla: core size must be from 1 to 30000 (got \"40000\")\n"},
        {{"8000", "zero"}, "quilla: modulo must be from 1 to 32767 (got \"zero\")\n"},
        {{"8000", "1", "99999"}, "quilla: range must be from -32768 to 32767 (got \"99999\")\n"},
        // Options are only options alone: here they stand where the core size belongs.
        {{"--version", "1"}, "quilla: core size must be from 1 to 30000 (got \"--version\")\n"},
        {{"-h", "1"}, "quilla: core size must be from 1 to 30000 (got \"-h\")\n"},
        {{"50", "50", "60"},
         "quilla: modulo must be below the core size (50) unless the range is below 50 (got "
         "modulo 50, range 60)\n"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = RunQuilla(c.args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        // The banner is left out, and the message quotes the argument as it was typed.
        EXPECT_EQ(result.err, c.message + quillaUsage);
    }
}

}  // namespace
