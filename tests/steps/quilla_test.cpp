/*
 * Checks quilla's command line at three levels: how arguments become a command with its search
 * numbers or an error text, how one result is laid out as a line, and what a failed run returns
 * and prints. Parse supplies the program name, so the tables list just the arguments a user would
 * type. The last test goes through RunQuilla, which takes its output streams as parameters, so
 * that string streams can catch both.
 */
#include "steps/quilla.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using steps::Command;

// Builds the argument array as main would get it, except that no null pointer follows the last
// argument, so ParseCommandLine has to go by the count. The vector is a copy, which leaves the
// caller's table row without the program name.
steps::Invocation Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quilla");
    return steps::ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(ParseCommandLine, FewerThanTwoArgumentsAskForUsage) {
    EXPECT_EQ(Parse({}).command, Command::Usage);
    EXPECT_EQ(Parse({"8000"}).command, Command::Usage);
    EXPECT_EQ(Parse({"--help"}).command, Command::Usage);
    EXPECT_EQ(Parse({"-h"}).command, Command::Usage);
}

TEST(ParseCommandLine, VersionOnlyAlone) {
    EXPECT_EQ(Parse({"--version"}).command, Command::Version);
    // With a second argument the word no longer asks for the version, and the call is an error.
    EXPECT_EQ(Parse({"--version", "1"}).command, Command::Error);
    EXPECT_EQ(Parse({"-v"}).command, Command::Usage);
}

TEST(ParseCommandLine, ReadsTheSearchArguments) {
    struct Case {
        std::vector<const char*> args;
        int coreSize, modulo, range;
    } cases[] = {
        {{"8000", "4"}, 8000, 4, 4000},                 // range defaults to half the core
        {{"8001", "1"}, 8001, 1, 4000},                 // the half drops its remainder
        {{"100", "1", "30", "junk", "9"}, 100, 1, 30},  // arguments after the third are ignored
        {{"+100", "+2", "-5"}, 100, 2, -5},      // a negative range is valid and searches nothing
        {{"100", "1", "abc"}, 100, 1, 0},        // a range that is no number counts as 0
        {{"100", "100", "99"}, 100, 100, 99},    // the modulo may equal the core below it
        {{"100", "500", "600"}, 100, 500, 600},  // a modulo above the core finds nothing
        {{"30000", "1", "32767"}, 30000, 1, 32767},
        {{"1", "1", "0"}, 1, 1, 0},
    };
    for (const Case& c : cases) {
        const steps::Invocation invocation = Parse(c.args);
        SCOPED_TRACE(c.args[0]);
        // The numbers mean something only for a search, so a wrong command ends the test here and
        // shows the parser's message.
        ASSERT_EQ(invocation.command, Command::Search) << invocation.error;
        EXPECT_EQ(invocation.args.coreSize, c.coreSize);
        EXPECT_EQ(invocation.args.modulo, c.modulo);
        EXPECT_EQ(invocation.args.range, c.range);
    }
}

TEST(ParseCommandLine, ArgumentsOutsideTheirLimitsAreErrors) {
    struct Case {
        std::vector<const char*> args;
        // Left empty in a row whose arguments must be accepted.
        std::string error;
    } cases[] = {
        {{"0", "1"}, "core size must be from 1 to 30000 (got \"0\")"},
        {{"30001", "1"}, "core size must be from 1 to 30000 (got \"30001\")"},
        {{"-8000", "1"}, "core size must be from 1 to 30000 (got \"-8000\")"},
        {{"8k", "1"}, "core size must be from 1 to 30000 (got \"8k\")"},
        {{"99999999999999999999", "1"},
         "core size must be from 1 to 30000 (got \"99999999999999999999\")"},
        {{"8000", "0"}, "modulo must be from 1 to 32767 (got \"0\")"},
        {{"8000", "-4"}, "modulo must be from 1 to 32767 (got \"-4\")"},
        {{"8000", "four"}, "modulo must be from 1 to 32767 (got \"four\")"},
        {{"8000", ""}, "modulo must be from 1 to 32767 (got \"\")"},
        {{"8000", "40000"}, "modulo must be from 1 to 32767 (got \"40000\")"},
        {{"8000", "1", "32768"}, "range must be from -32768 to 32767 (got \"32768\")"},
        {{"8000", "1", "-32769"}, "range must be from -32768 to 32767 (got \"-32769\")"},
        {{"100", "100"}, ""},  // the default range 50 stays below the core: valid
        {{"100", "100", "100"},
         "modulo must be below the core size (100) unless the range is below 100 (got modulo "
         "100, range 100)"},
        {{"1", "1", "5"},
         "modulo must be below the core size (1) unless the range is below 1 (got modulo 1, "
         "range 5)"},
    };
    for (const Case& c : cases) {
        const steps::Invocation invocation = Parse(c.args);
        SCOPED_TRACE(c.error);
        if (c.error.empty()) {
            EXPECT_EQ(invocation.command, Command::Search);
        } else {
            EXPECT_EQ(invocation.command, Command::Error);
            EXPECT_EQ(invocation.error, c.error);
        }
    }
}

TEST(FormatPlace, StepThenScoreRightAlignedInTwenty) {
    // The score fills twenty columns straight after the step, which has no padding of its own:
    // 1.44444 takes seven, so 13 blanks precede it. A longer step moves the score to the right, as
    // 12345 does below.
    EXPECT_EQ(steps::FormatPlace({3, 13.0 / 9}), "3             1.44444");
    EXPECT_EQ(steps::FormatPlace({0, 0}), "0             0.00000");
    EXPECT_EQ(steps::FormatPlace({12345, 14999.5}), "12345         14999.50000");
    // An exact half at the sixth decimal goes up, whether the fifth digit is odd or even.
    EXPECT_EQ(steps::FormatPlace({7, 1.015625}), "7             1.01563");
    // 1 + 1/64 and 1 + 3/64 are exact in binary, so both values are true ties. Rounding ties to
    // the even digit would give 1.01562 for the first.
    EXPECT_EQ(steps::FormatPlace({7, 1.046875}), "7             1.04688");
    EXPECT_EQ(steps::FormatPlace({7, 1.0156249}), "7             1.01562");
}

TEST(RunQuilla, ErrorGoesToStandardErrorWithTheUsage) {
    const char* argv[] = {"quilla", "0", "1"};
    std::ostringstream out, err;
    EXPECT_EQ(steps::RunQuilla(3, argv, out, err), 2);
    EXPECT_EQ(out.str(), "");
    // Compared byte for byte, so a change to the usage wording has to be made here too.
    EXPECT_EQ(err.str(),
              "quilla: core size must be from 1 to 30000 (got \"0\")\n"
              "usage:\n"
              "quilla coresize modulo range\n"
              "will find the best 20 contants that is less than range\n"
              "choose modulo=1 for bombing every core location\n");
}

}  // namespace
