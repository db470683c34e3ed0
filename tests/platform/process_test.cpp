/*
 * Starts real children through sh to check exit codes, failed starts and argument passing, then
 * checks the path lookup and the argument splitter by their return values alone.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

TEST(ChildProgram, ExitCodeAndStartFailure) {
    platform::ChildResult ok = platform::RunChild("sh", {"-c", "exit 3"});
    EXPECT_TRUE(ok.started);
    EXPECT_EQ(ok.exitCode, 3);

    // An unknown name, an empty name and a missing path are each reported by started being false.
    EXPECT_FALSE(platform::RunChild("korvex-no-such-program", {}).started);
    EXPECT_FALSE(platform::RunChild("", {}).started);
    EXPECT_FALSE(platform::RunChild("/nonexistent/folder/editor", {}).started);
}

TEST(ChildProgram, ArgumentsReachTheChildWhole) {
    // After sh -c and its script, the next argument becomes $0, here the output file, and the rest
    // become "$@". printf repeats its format for each of them, so each ends in a bar.
    testsupport::TempDir dir;
    std::string out = dir.File("args");
    // Blanks, quotes and shell characters stay inside their one argument: no shell is involved.
    platform::ChildResult r = platform::RunChild(
        "sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", out, "my warrior.red", "$(id)", "a;b"});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(testsupport::ReadFile(out), "my warrior.red|$(id)|a;b|");
}

TEST(ChildProgram, LookupOnPathOnly) {
    EXPECT_NE(platform::FindProgram("sh"), "");
    EXPECT_EQ(platform::FindProgram("korvex-no-such-program"), "");
    EXPECT_EQ(platform::FindProgram("/bin"), "");  // a folder is no program
}

TEST(ChildProgram, SplitArgumentsAtBlanks) {
    using V = std::vector<std::string>;
    EXPECT_EQ(platform::SplitArguments("-v #1 #2"), (V{"-v", "#1", "#2"}));
    EXPECT_EQ(platform::SplitArguments("  a   b  "), (V{"a", "b"}));
    EXPECT_EQ(platform::SplitArguments(""), V{});
}

}  // namespace
