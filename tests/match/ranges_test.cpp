// The words of a setting's range, which the messages print, name the range the number is checked
// against: a limit changed in one place only shows here.
#include <gtest/gtest.h>

#include <string>

#include "sim/match/match.h"

namespace {

TEST(SettingRange, WordsNameTheEndsOfTheRange) {
    for (const sim::SettingRange& range :
         {sim::CoreSizeRange, sim::TasksRange, sim::PositionRange, sim::ThreadsRange}) {
        const std::string ends = std::to_string(range.low) + " .. " + std::to_string(range.high);
        EXPECT_NE(std::string(range.words).find(ends), std::string::npos)
            << range.option << ": " << range.words;
    }
    EXPECT_EQ(sim::RangeMessage(sim::CoreSizeRange, "20000"),
              "-s needs a core size of 1 .. 10000, not '20000'");
}

}  // namespace
