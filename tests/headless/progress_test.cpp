// The progress bar's text for given counts and times, and when a line is due, on a clock of the
// test's own.
#include "sim/headless/progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::string Bar(int filled) {
    return "\r[" + std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(40 - filled), ' ') + "] ";
}

TEST(ProgressLine, PairRunCountsBattles) {
    struct Case {
        int64_t done, total;
        std::string line;
    };
    const Case cases[] = {
        {0, 10, Bar(0) + "  0% 0/10 battles"},    {1, 3, Bar(13) + " 33% 1/3 battles"},
        {5, 10, Bar(20) + " 50% 5/10 battles"},   {999, 1000, Bar(39) + " 99% 999/1000 battles"},
        {10, 10, Bar(40) + "100% 10/10 battles"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::ProgressLine(0, c.done, c.total, 5000000), c.line) << c.done;
}

TEST(ProgressLine, ManyPairsCountPairsAndTheTimeLeft) {
    struct Case {
        int64_t rounds, done, total, elapsed_us;
        std::string line;
    };
    const Case cases[] = {
        // Nothing done yet: no pace to tell the time left from.
        {100, 0, 1000, 2000000, Bar(0) + "  0% 0/10 pairs, 0/1000 battles, --:-- left"},
        {100, 250, 1000, 30000000, Bar(10) + " 25% 2/10 pairs, 250/1000 battles, 1:30 left"},
        // The seconds left are rounded to the nearest: 0.33 s, 0.67 s.
        {1, 3, 4, 1000000, Bar(30) + " 75% 3/4 pairs, 3/4 battles, 0:00 left"},
        {1, 3, 4, 2000000, Bar(30) + " 75% 3/4 pairs, 3/4 battles, 0:01 left"},
        // Minutes past an hour stay minutes.
        {10, 1, 100000, 10000000, Bar(0) + "  0% 0/10000 pairs, 1/100000 battles, 16666:30 left"},
        {10, 100, 100, 7000000, Bar(40) + "100% 10/10 pairs, 100/100 battles, 0:00 left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::ProgressLine(c.rounds, c.done, c.total, c.elapsed_us), c.line + "\033[K")
            << c.done << " of " << c.total;
}

int64_t fakeNow_us = 0;
int64_t FakeNow() {
    return fakeNow_us;
}
const sim::ProgressClock fakeClock = {FakeNow};

TEST(Progress, FirstLineAfterSevenTenthsThenOneATenth) {
    fakeNow_us = 5000000;
    sim::Progress progress(10, &fakeClock);
    struct Step {
        int64_t at_us;  // after the start
        bool due;
    };
    const Step steps[] = {{0, false},      {699999, false}, {700000, true},  {750000, false},
                          {799999, false}, {800000, true},  {800001, false}, {2000000, true}};
    for (const Step& s : steps) {
        fakeNow_us = 5000000 + s.at_us;
        const std::string line = progress.Due(1, 100);
        EXPECT_EQ(!line.empty(), s.due) << s.at_us << " us";
        // The time left is measured from the start: 0.7 s for 1 of 100 battles is 69.3 s.
        if (s.at_us == 700000) {
            EXPECT_NE(line.find(" 1:09 left"), std::string::npos) << line;
        }
    }
    // A run of no battles has no bar.
    fakeNow_us += 1000000;
    EXPECT_EQ(progress.Due(0, 0), "");
}

}  // namespace
