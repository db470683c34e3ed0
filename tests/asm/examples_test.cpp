// Every example warrior assembles cleanly, without a mark in its listing, into its assembled file:
// the dozen of examples/ and the benchmark set of examples/bench/.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/asm/assemble_fixture.h"

namespace {

TEST(Examples, EveryExampleAssembles) {
    const struct {
        const char* folder;
        int atLeast;
    } folders[] = {{"/examples", 12}, {"/examples/bench", 10}};
    for (const auto& [folder, atLeast] : folders) {
        SCOPED_TRACE(folder);
        int count = 0;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(KORVEX_SOURCE_DIR) + folder)) {
            if (entry.path().extension() != ".red") continue;
            SCOPED_TRACE(entry.path().filename().string());
            asmtest::AssemblyResult result =
                asmtest::Assemble(testsupport::ReadFile(entry.path().string()), true);
            EXPECT_TRUE(result.ok) << result.listing;
            EXPECT_GT(result.lineCount, 0);
            EXPECT_EQ(result.listing.find("<== "), std::string::npos) << result.listing;
            EXPECT_NE(result.record, "");
            ++count;
        }
        EXPECT_GE(count, atLeast);
    }
}

}  // namespace
