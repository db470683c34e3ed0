// Every example warrior assembles cleanly.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/asm/assemble_fixture.h"

namespace {

TEST(Examples, EveryExampleAssembles) {
    int count = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KORVEX_SOURCE_DIR) + "/examples")) {
        if (entry.path().extension() != ".red") continue;
        SCOPED_TRACE(entry.path().filename().string());
        asmtest::AssemblyResult result =
            asmtest::Assemble(testsupport::ReadFile(entry.path().string()), true);
        EXPECT_TRUE(result.ok) << result.listing;
        EXPECT_GT(result.lineCount, 0);
        EXPECT_EQ(result.listing.find("<== "), std::string::npos) << result.listing;
        ++count;
    }
    EXPECT_GE(count, 12);
}

}  // namespace
