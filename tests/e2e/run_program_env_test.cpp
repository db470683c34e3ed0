// The test helper that starts programs: what environment the child gets.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/run_program.h"

namespace {

// env prints the environment it was started with, so the child itself reports what it got.
TEST(RunProgramEnvironment, AnAddedEntryReplacesTheInheritedOne) {
    setenv("KORVEX_TEST_SETTING", "inherited", 1);
    const testsupport::ProgramResult run =
        testsupport::RunProgram("/usr/bin/env", {}, "", "", {"KORVEX_TEST_SETTING=added"});
    // Comes before the ASSERT, whose failure would leave the test with the variable still set for
    // later ones.
    unsetenv("KORVEX_TEST_SETTING");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\nKORVEX_TEST_SETTING=added\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("KORVEX_TEST_SETTING=inherited"), std::string::npos) << run.out;
}

}  // namespace
